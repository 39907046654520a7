#pragma once

#include "state/DashboardCubit.h"

// A controller without services whose state the test sets directly, as the real one hands it over.
struct StateCubit : DashboardCubit {
    StateCubit() : DashboardCubit(DashboardServices{}) {}
    void set(DashboardState::Changes changes) { emitState(std::move(changes)); }
};
