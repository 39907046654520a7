#include "ui/shell/Root.h"

#include "state/DashboardCubit.h"
#include "ui/setup/SetupScreen.h"
#include "ui/shell/Shell.h"
#include "ui/shell/StartingPage.h"

Root::Root(DashboardCubit& cubit, QWidget* parent) : QStackedWidget(parent), cubit_(cubit) {
    phase_ = cubit_.state().phase;
    showPhase(phase_);
    connect(&cubit_, &DashboardCubit::changed, this, [this] {
        if (cubit_.state().phase != phase_) showPhase(cubit_.state().phase);
    });
}

namespace {
bool isSetup(Phase p) {
    return p == Phase::needsClient || p == Phase::needsSignIn || p == Phase::signingIn;
}
} // namespace

void Root::showPhase(Phase phase) {
    const bool sameScreen = count() > 0 && isSetup(phase) && isSetup(phase_);
    phase_ = phase;
    if (sameScreen) return;
    QWidget* page = nullptr;
    if (phase == Phase::starting)
        page = new StartingPage(this);
    else if (phase == Phase::ready)
        page = new Shell(cubit_, this);
    else
        page = new SetupScreen(cubit_, this);
    while (count() > 0) {
        QWidget* old = widget(0);
        removeWidget(old);
        old->deleteLater();
    }
    addWidget(page);
    setCurrentWidget(page);
}
