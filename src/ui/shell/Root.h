#pragma once

#include "state/Phase.h"

#include <QStackedWidget>

class DashboardController;
class ReviewViews;
class WindowMemory;

// The home of the window: the screen of the current phase, rebuilt only when the phase changes.
class Root : public QStackedWidget {
    Q_OBJECT
public:
    // `views` and `memory` outlive the dashboards this root shows, so their review filters and the window's
    // view, period and groups last (see Shell).
    explicit Root(DashboardController& controller, QWidget* parent = nullptr, ReviewViews* views = nullptr,
                  WindowMemory* memory = nullptr);

private:
    void showPhase(Phase phase);
    DashboardController& controller_;
    ReviewViews* views_;
    WindowMemory* memory_;
    Phase phase_;
    QWidget* ahead_ = nullptr; // the dashboard, built before it is shown
};
