#pragma once

#include "state/DashboardState.h"

#include <QObject>

// Holds the one current dashboard state and announces every hand-over. The controller writes it; screens
// read it through the controller, and widget tests write it directly.
class DashboardStore : public QObject {
    Q_OBJECT
public:
    const DashboardState& state() const { return state_; }
    // Builds the new state from the current one, replaces it and announces it.
    void update(DashboardState::Changes changes);

signals:
    // Emitted on every hand-over, even when nothing changed.
    void stateChanged();

private:
    DashboardState state_;
};
