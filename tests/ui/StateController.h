#pragma once

#include "state/DashboardController.h"

#include <memory>

// A controller without services whose state the test sets directly, as the real one hands it over.
struct StateController {
    std::shared_ptr<DashboardStore> store = std::make_shared<DashboardStore>();
    DashboardController controller{DashboardServices{}, store};

    void set(DashboardState::Changes changes) { store->update(std::move(changes)); }
    operator DashboardController&() { return controller; }
};
