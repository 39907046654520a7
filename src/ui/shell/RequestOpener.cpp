/*
 * Turns an open request into a page of the dashboard, or holds it until there is one. open() tries
 * show() at once and keeps the request only if that fails; each later state change tries again
 * until one try succeeds.
 */
#include "ui/shell/RequestOpener.h"

#include "state/DashboardController.h"
#include "ui/shell/Shell.h"

#include <QMainWindow>
#include <QStackedWidget>
#include <algorithm>

RequestOpener::RequestOpener(QMainWindow& window, DashboardController& controller)
    : QObject(&window), window_(window), controller_(controller) {
    // Queued: the root shows the screen of a new phase on the same signal, and it may have been built again,
    // and connected, after this.
    connect(
        &controller_, &DashboardController::stateChanged, this,
        [this] {
            if (waiting_ && show(*waiting_)) waiting_.reset();
        },
        Qt::QueuedConnection);
}

void RequestOpener::raise() {
    window_.setWindowState((window_.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void RequestOpener::open(const OpenRequest& request) {
    // Dropped first, so that an older request cannot open over this one later.
    waiting_.reset();
    if (!show(request)) waiting_ = request;
}

// False is returned before anything is touched, so the same request can be tried again.
bool RequestOpener::show(const OpenRequest& request) {
    const DashboardState& state = controller_.state();
    if (state.phase != Phase::ready || !state.snapshot) return false;
    const auto* root = qobject_cast<QStackedWidget*>(window_.centralWidget());
    Shell* shell = root ? qobject_cast<Shell*>(root->currentWidget()) : nullptr;
    if (!shell) return false;
    // Shell keeps an open settings page in front of whatever is opened, so it has to go first.
    shell->closeSettings();
    const auto& apps = state.snapshot->apps;
    const bool known =
        !request.packageName.empty() && std::any_of(apps.begin(), apps.end(), [&](const AppData& a) {
            return a.app.packageName == request.packageName;
        });
    if (!known)
        shell->open(std::nullopt);
    else if (request.reviews)
        shell->openReviews(request.packageName);
    else
        shell->open(request.packageName);
    return true;
}
