#pragma once

#include "ui/widgets/ScrollPage.h"

struct AppData;
class DashboardController;
class Metrics;

// The app's crash and ANR rates against Play's thresholds and its most frequent error clusters.
class StabilityTab : public ScrollPage {
    Q_OBJECT
public:
    static constexpr std::size_t kIssuesShown = 25;
    StabilityTab(DashboardController& controller, const AppData& app, const Metrics& m,
                 QWidget* parent = nullptr);
};
