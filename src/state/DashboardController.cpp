#include "state/DashboardController.h"

#include "core/Errors.h"
#include "core/friendlyError.h"
#include "core/l10n.h"
#include "store/CredentialFiles.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

DashboardController::DashboardController(DashboardServices services, std::shared_ptr<DashboardStore> store,
                                         QObject* parent)
    : QObject(parent), services_(std::move(services)),
      store_(store ? std::move(store) : std::make_shared<DashboardStore>()) {
    connect(store_.get(), &DashboardStore::stateChanged, this, &DashboardController::stateChanged);
}

DashboardController::~DashboardController() {
    leaveSession();
}

void DashboardController::setState(DashboardState::Changes changes) {
    if (!closed_) store_->update(std::move(changes));
}

void DashboardController::dropClient() {
    if (client_) client_->close();
    client_.reset();
}

void DashboardController::stopTimer() {
    timer_.reset();
}

void DashboardController::runInBackground(QCoro::Task<> work) {
    [](QPointer<DashboardController> self, QCoro::Task<> running) -> QCoro::Task<> {
        std::optional<std::string> failure;
        try {
            co_await std::move(running);
        } catch (...) {
            failure = friendlyError(std::current_exception());
        }
        if (failure && self) self->setState({.message = std::move(failure)});
    }(this, std::move(work));
}

void DashboardController::leaveSession() {
    ++sessionsLeft_;
    stopTimer();
    dropClient();
}

QCoro::Task<> DashboardController::start() {
    const QPointer<DashboardController> self(this);
    Settings settings;
    std::optional<Snapshot> cached;
    std::optional<std::string> problem;
    // Files that cannot be used must not keep the app on its starting page: it goes on with what it has
    // and says why.
    try {
        settings = co_await services_.repository->settings();
        L10n::setLang(L10n::resolve(settings.language));
        // The window is built in their language while the figures are read.
        setState({.settings = settings});
        // The preview puts the figures on screen at once; the reviews follow while the window is up.
        auto preview = services_.repository->preview();
        cached = co_await preview;
        if (!self) co_return;
        if (!cached) {
            auto whole = services_.repository->cached();
            cached = co_await whole;
            if (!self) co_return;
        }
    } catch (const std::exception& e) {
        L10n::setLang(L10n::resolve(settings.language));
        problem = friendlyError(e);
    }
    const bool partial = cached && cached->partial;
    const bool hasClient = services_.auth->hasClient();
    const bool signedIn = hasClient && services_.auth->hasToken();
    std::optional<Phase> phase;
    if (!hasClient)
        phase = Phase::needsClient;
    else if (!signedIn)
        phase = Phase::needsSignIn;
    else if (cached)
        phase = Phase::ready;
    // One change: the dashboard is drawn once, with its figures. The settings are in the state already.
    setState(
        {.phase = phase,
         .snapshot = std::move(cached),
         .message = std::move(problem),
         // Opening the key would ask the secret store, which may block or prompt, before the first frame.
         .hasAppStore = services_.repository->hasAsc()});
    if (partial) {
        co_await completeSnapshot();
        if (!self) co_return;
    }
    // Once the whole snapshot is in: the update check sets up a connection and reads the system's
    // certificates, milliseconds the first frame need not wait for.
    runInBackground(backgroundChecks());
    co_await checkAppStoreKey();
    if (!signedIn) co_return;

    auto restoring = restoreSession();
    co_await restoring;
}

QCoro::Task<> DashboardController::completeSnapshot() {
    // The controller may be gone when the file has been read: the repository stays with the frame.
    const QPointer<DashboardController> self(this);
    const std::shared_ptr<Repository> repository = services_.repository;
    std::optional<Snapshot> whole = co_await repository->cached();
    if (!self) co_return;
    if (whole)
        setState({.snapshot = std::move(whole)});
    else
        setState({.clearSnapshot = true});
}

QCoro::Task<> DashboardController::checkAppStoreKey() {
    if (!state().hasAppStore) co_return;
    try {
        if (co_await services_.repository->ascCredentials()) co_return;
        setState({.hasAppStore = false});
    } catch (const ProtectionUnavailable&) {
        // Still connected; the refresh says why it cannot use the key now.
    } catch (const std::exception& e) {
        setState({.message = friendlyError(e)});
    }
}

QCoro::Task<> DashboardController::untilSnapshotComplete() {
    while (!closed_ && state().snapshot && state().snapshot->partial)
        co_await qCoro(store_.get(), &DashboardStore::stateChanged);
}

QCoro::Task<> DashboardController::beginSession(std::unique_ptr<HttpClient> client) {
    if (closed_) {
        if (client) client->close();
        co_return;
    }
    dropClient();
    client_ = std::move(client);
    setState({.phase = Phase::ready, .refreshing = false, .clearMessage = true});
    startTimer();
    co_await refresh();
}

QCoro::Task<> DashboardController::restoreSession() {
    const QPointer<DashboardController> self(this);
    const int session = sessionsLeft_;
    // The button waits while the sign-in is restored, and a second press starts nothing.
    setState({.refreshing = true});
    std::unique_ptr<HttpClient> client;
    std::optional<std::string> problem;
    bool signInRequired = false;
    try {
        client = co_await services_.auth->restore();
    } catch (const SignInRequired& e) {
        signInRequired = true;
        problem = e.text();
    } catch (const std::exception& e) {
        problem = friendlyError(e);
    }
    if (!self) co_return;
    if (session != sessionsLeft_ || closed_) {
        // The user left the session meanwhile: neither its client nor its failure is wanted.
        if (client) client->close();
        setState({.refreshing = false});
        co_return;
    }
    if (problem) {
        // The snapshot on screen, not the one read at first: the whole file behind a preview may have failed.
        const bool stay = !signInRequired && state().snapshot;
        setState(
            {.phase = stay ? Phase::ready : Phase::needsSignIn, .refreshing = false, .message = problem});
        // Offline with figures on screen: the timer tries again, as the refresh button does.
        if (stay) startTimer();
        co_return;
    }
    auto entering = beginSession(std::move(client));
    co_await entering;
}

QCoro::Task<> DashboardController::refresh() {
    if (state().refreshing || closed_) co_return;
    if (!client_) {
        if (state().phase != Phase::ready || !services_.auth->hasClient() || !services_.auth->hasToken())
            co_return;
        auto restoring = restoreSession();
        co_await restoring;
        co_return;
    }
    // Reviews carry over from the previous snapshot, so it must be whole.
    co_await untilSnapshotComplete();
    if (!client_ || state().refreshing || closed_) co_return;
    std::optional<Snapshot> previous = state().snapshot;
    std::shared_ptr<HttpClient> client = client_;
    setState({.refreshing = true});
    std::optional<Snapshot> next;
    try {
        next = co_await services_.repository->refresh(*client, previous);
        Settings settings = co_await services_.repository->settings();
        setState({.snapshot = next, .refreshing = false, .settings = std::move(settings)});
    } catch (const std::exception& e) {
        // A refresh cut short because the user left the session has nothing to tell them.
        std::optional<std::string> message;
        if (client_ == client) message = friendlyError(e);
        setState({.refreshing = false, .message = std::move(message)});
        co_return;
    }
    if (!previous || !state().settings.notifications) co_return;
    // The refresh itself succeeded: a desktop that will not show notifications does not make it a failure.
    try {
        auto showing = services_.notifier->show(services_.alerts(*previous, *next));
        co_await showing;
    } catch (const std::exception& e) {
        qWarning("Desktop notifications could not be shown: %s", e.what());
    }
}

void DashboardController::requestRefresh() {
    runInBackground(refresh());
}

void DashboardController::dismissMessage() {
    setState({.clearMessage = true});
}

void DashboardController::startTimer() {
    stopTimer();
    if (closed_) return;
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(kRefreshSeconds * 1000);
    connect(timer_.get(), &QTimer::timeout, this, &DashboardController::requestRefresh);
    timer_->start();
}

QCoro::Task<> DashboardController::backgroundChecks() {
    // Nobody awaits this, so the controller may be gone when an answer comes; the services stay with the
    // frame.
    const QPointer<DashboardController> self(this);
    const DashboardServices services = services_;
    co_await services.notifier->init();
    if (!self) co_return;
    std::optional<UpdateInfo> update;
    {
        auto client = services.newPlainClient();
        auto checking = services.checkForUpdate(*client, services.version);
        update = co_await checking;
        client->close();
    }
    if (update && self && !closed_) setState({.update = std::move(update)});
}

QCoro::Task<> DashboardController::close() {
    // Closed first: dropping the client ends its pending requests, and their failures must not be announced.
    closed_ = true;
    leaveSession();
    co_return;
}
