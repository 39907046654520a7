#include "state/DashboardStore.h"

void DashboardStore::update(DashboardState::Changes changes) {
    state_ = state_.copyWith(std::move(changes));
    emit stateChanged();
}
