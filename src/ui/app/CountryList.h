#pragma once

#include "core/Records.h"

#include <QWidget>

// Installs by country of the last 90 days: a line per country with a bar against the first.
class CountryList : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kShown = 15;
    explicit CountryList(const SharedList<CountryInstalls>& countries, QWidget* parent = nullptr);
};
