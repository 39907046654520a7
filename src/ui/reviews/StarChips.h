#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class FilterChip;
class QLayout;
class QWidget;

// The chips of a review list's star filter: "All", then 5 ★ down to 1 ★, added to a row of chips.
class StarChips {
public:
    // `chosen` gets the stars of the chip clicked, none for "All"; each chip is named `objectName`.
    StarChips(QLayout& row, QWidget* parent, const QString& objectName,
              std::function<void(std::optional<int>)> chosen);
    // Checks the chip of these stars, and only it.
    void show(std::optional<int> stars);

private:
    std::vector<FilterChip*> chips_; // "All", then 5 to 1
};
