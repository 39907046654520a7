#pragma once

#include "state/Phase.h"

#include <QStackedWidget>

class DashboardController;

// The home of the window: the screen of the current phase, rebuilt only when the phase changes.
class Root : public QStackedWidget {
    Q_OBJECT
public:
    explicit Root(DashboardController& controller, QWidget* parent = nullptr);

private:
    void showPhase(Phase phase);
    DashboardController& controller_;
    Phase phase_;
    QWidget* ahead_ = nullptr; // the dashboard, built before it is shown
};
