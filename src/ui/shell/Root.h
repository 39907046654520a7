#pragma once

#include "state/Phase.h"

#include <QStackedWidget>

class DashboardCubit;

// The home of the window: the screen of the current phase, rebuilt only when the phase changes.
class Root : public QStackedWidget {
    Q_OBJECT
public:
    explicit Root(DashboardCubit& cubit, QWidget* parent = nullptr);
    Phase shownPhase() const { return phase_; }

private:
    void showPhase(Phase phase);
    DashboardCubit& cubit_;
    Phase phase_;
};
