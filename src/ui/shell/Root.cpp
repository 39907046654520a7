/*
 * Keeps one screen per phase group: the starting page, the dashboard, or the set-up screen for all
 * other phases. A dashboard built ahead during the start is handed over when the phase becomes
 * ready, and deleted with the other old pages if set-up comes instead.
 */
#include "ui/shell/Root.h"

#include "state/DashboardController.h"
#include "ui/setup/SetupScreen.h"
#include "ui/shell/Shell.h"
#include "ui/shell/StartingPage.h"

Root::Root(DashboardController& controller, QWidget* parent, ReviewViews* views, WindowMemory* memory)
    : QStackedWidget(parent), controller_(controller), views_(views), memory_(memory) {
    phase_ = controller_.state().phase;
    showPhase(phase_);
    // Most starts end on the dashboard: it is built, out of sight, while the cached figures are read.
    if (phase_ == Phase::starting) {
        // Built after showPhase(), which would remove it as an old page.
        ahead_ = new Shell(controller_, this, views_, memory_);
        addWidget(ahead_);
        // Styled now, while the figures are read, rather than when first shown.
        ahead_->ensurePolished();
    }
    connect(&controller_, &DashboardController::stateChanged, this, [this] {
        if (controller_.state().phase != phase_) showPhase(controller_.state().phase);
    });
}

namespace {
bool isSetup(Phase p) {
    return p == Phase::needsClient || p == Phase::needsSignIn || p == Phase::signingIn;
}
} // namespace

void Root::showPhase(Phase phase) {
    // Compared before phase_ is overwritten. The constructor passes phase_ itself, so only the
    // count makes the first set-up screen get built.
    const bool sameScreen = count() > 0 && isSetup(phase) && isSetup(phase_);
    phase_ = phase;
    if (sameScreen) return;
    QWidget* page = nullptr;
    if (phase == Phase::starting)
        page = new StartingPage(this);
    else if (phase == Phase::ready)
        page = ahead_ ? ahead_ : new Shell(controller_, this, views_, memory_);
    else
        page = new SetupScreen(controller_, this);
    ahead_ = nullptr;
    // Backwards, because removing a page shifts the indexes after it.
    for (int i = count() - 1; i >= 0; --i) {
        QWidget* old = widget(i);
        if (old == page) continue;
        removeWidget(old);
        old->deleteLater();
    }
    if (indexOf(page) < 0) addWidget(page);
    setCurrentWidget(page);
}
