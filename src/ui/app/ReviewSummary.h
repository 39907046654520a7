#pragma once

#include "ui/widgets/Panel.h"

#include <array>
#include <optional>

struct AppData;
class Metrics;

// The star ratings at a glance: the period's average with its stars, and the share of each star count
// among all stored reviews.
class ReviewSummary : public Panel {
    Q_OBJECT
public:
    ReviewSummary(const AppData& app, const Metrics& m, QWidget* parent = nullptr);

    // "4.3" with a point in both languages, "—" without an average.
    static QString average(std::optional<double> avg);
    // Rounded to the nearest whole star, halves up; 0 without an average.
    static int filledStars(std::optional<double> avg);
    // Reviews with exactly 1 to 5 stars, at indexes 0 to 4.
    static std::array<int, 5> counts(const AppData& app);
};
