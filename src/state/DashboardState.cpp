#include "state/DashboardState.h"

DashboardState DashboardState::copyWith(Changes c) const {
    DashboardState s = *this;
    if (c.phase) s.phase = *c.phase;
    if (c.snapshot) s.snapshot = std::move(c.snapshot);
    if (c.clearSnapshot) s.snapshot.reset();
    if (c.refreshing) s.refreshing = *c.refreshing;
    if (c.message) s.message = std::move(c.message);
    if (c.clearMessage) s.message.reset();
    if (c.settings) s.settings = std::move(*c.settings);
    if (c.update) s.update = std::move(c.update);
    if (c.hasAppStore) s.hasAppStore = *c.hasAppStore;
    return s;
}
