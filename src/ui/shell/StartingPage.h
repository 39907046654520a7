#pragma once

#include <QWidget>

// The empty page with a centred progress indicator shown while settings and cache load.
class StartingPage : public QWidget {
    Q_OBJECT
public:
    explicit StartingPage(QWidget* parent = nullptr);
};
