// The user's commands of the dashboard controller.
#include "state/DashboardController.h"

#include "auth/LoopbackReceiver.h"
#include "core/Errors.h"
#include "core/TextUtil.h"
#include "core/friendlyError.h"
#include "core/l10n.h"
#include "store/ChosenFile.h"
#include "store/ExportFile.h"

#include <algorithm>

QCoro::Task<> DashboardController::saveSettings(Settings settings, bool refetch) {
    co_await services_.repository->saveSettings(settings);
    setState({.settings = std::move(settings)});
    if (refetch) co_await refresh();
}

QCoro::Task<> DashboardController::signIn() {
    setState({.phase = Phase::signingIn, .clearMessage = true});
    std::unique_ptr<HttpClient> client;
    try {
        client = co_await services_.auth->signIn();
    } catch (const SignInCancelled&) {
        // Whoever cancelled it has set the phase.
        co_return;
    } catch (const std::exception& e) {
        setState({.phase = Phase::needsSignIn, .message = friendlyError(e)});
        co_return;
    }
    auto entering = beginSession(std::move(client));
    co_await entering;
}

void DashboardController::cancelSignIn() {
    services_.auth->cancelSignIn();
    if (state().phase == Phase::signingIn) setState({.phase = Phase::needsSignIn});
}

QCoro::Task<> DashboardController::importClient(std::string text) {
    std::optional<std::string> formatMessage;
    try {
        co_await services_.auth->importClientJson(std::move(text));
    } catch (const FormatError& e) {
        formatMessage = e.text();
    }
    if (formatMessage) {
        setState({.message = std::move(formatMessage)});
        co_return;
    }
    leaveSession();
    co_await services_.auth->signOut();
    setState({.phase = Phase::needsSignIn, .clearMessage = true});
}

QCoro::Task<> DashboardController::importClientFile(QString path) {
    std::string text;
    try {
        text = readChosenFile(path);
    } catch (const FileError& e) {
        setState({.message = e.text()});
        co_return;
    }
    co_await importClient(std::move(text));
}

QCoro::Task<> DashboardController::resetClient() {
    leaveSession();
    co_await services_.auth->reset();
    setState({.phase = Phase::needsClient, .clearMessage = true});
}

QCoro::Task<> DashboardController::signOut() {
    leaveSession();
    co_await services_.auth->signOut();
    setState({.phase = Phase::needsSignIn, .clearMessage = true});
}

QCoro::Task<> DashboardController::setBuckets(std::vector<std::string> list) {
    std::vector<std::string> buckets;
    for (const std::string& entry : list)
        if (std::string bucket = trimmed(entry); !bucket.empty()) buckets.push_back(std::move(bucket));
    Settings next = state().settings.copyWith({.buckets = std::move(buckets)});
    co_await saveSettings(std::move(next), true);
}

QCoro::Task<> DashboardController::setStatusOverride(std::string packageName, std::optional<AppStatus> mark) {
    OrderedMap<AppStatus> overrides;
    for (const auto& [package, status] : state().settings.overrides)
        if (package != packageName) overrides.emplace_back(package, status);
    if (mark) overrides.emplace_back(std::move(packageName), *mark);
    Settings next = state().settings.copyWith({.overrides = std::move(overrides)});
    co_await saveSettings(std::move(next));
}

QCoro::Task<> DashboardController::setNotifications(bool on) {
    Settings next = state().settings.copyWith({.notifications = on});
    co_await saveSettings(std::move(next));
}

QCoro::Task<> DashboardController::setReadConsole(bool on) {
    Settings next = state().settings.copyWith({.readConsole = on});
    co_await saveSettings(std::move(next));
}

QCoro::Task<> DashboardController::setAppearance(std::string appearance) {
    Settings next = state().settings.copyWith({.appearance = std::move(appearance)});
    co_await saveSettings(std::move(next));
}

QCoro::Task<> DashboardController::setLanguage(std::string language) {
    L10n::setLang(L10n::resolve(language));
    Settings next = state().settings.copyWith({.language = std::move(language)});
    co_await saveSettings(std::move(next));
}

QCoro::Task<> DashboardController::setReplies(std::vector<std::string> list) {
    std::vector<std::string> replies;
    for (std::string& entry : list)
        if (!trimmed(entry).empty()) replies.push_back(std::move(entry));
    Settings next = state().settings.copyWith({.replies = std::move(replies)});
    co_await saveSettings(std::move(next));
}

QCoro::Task<> DashboardController::reply(std::string packageName, std::string reviewId, std::string text) {
    co_await untilSnapshotComplete();
    if (!client_ || !state().snapshot) throw StateError(L10n::t("Giriş yapılmadı.", "Not signed in."));
    // Recorded in the snapshot on screen when the command began, not one a refresh hands over meanwhile.
    Snapshot onScreen = *state().snapshot;
    const auto& apps = onScreen.apps.items();
    const auto app = std::find_if(apps.begin(), apps.end(),
                                  [&](const AppData& a) { return a.app.packageName == packageName; });
    if (app != apps.end() && app->app.platform == StorePlatform::ios) {
        std::optional<AscCredentials> credentials = co_await services_.repository->ascCredentials();
        if (!credentials)
            throw StateError(L10n::t("App Store Connect bağlı değil.", "App Store Connect isn't connected."));
        auto sending = services_.repository->replyAppStore(*credentials, reviewId, text);
        co_await sending;
    } else {
        std::shared_ptr<HttpClient> client = client_;
        auto sending = services_.repository->replyPlay(*client, packageName, reviewId, text);
        co_await sending;
    }
    auto recording = services_.repository->withReply(std::move(onScreen), packageName, reviewId, text);
    Snapshot recorded = co_await recording;
    setState({.snapshot = std::move(recorded)});
}

QCoro::Task<std::optional<std::string>> DashboardController::sampleReport(std::string packageName,
                                                                          ErrorIssue issue) {
    if (!client_) co_return std::nullopt;
    std::shared_ptr<HttpClient> client = client_;
    auto reading = services_.repository->sampleReport(*client, std::move(packageName), std::move(issue));
    std::optional<std::string> report = co_await reading;
    co_return report;
}

QCoro::Task<std::optional<std::string>> DashboardController::connectAppStore(AscCredentials credentials) {
    std::optional<std::string> failure;
    try {
        co_await services_.repository->tryAppStore(credentials);
    } catch (const FormatError& e) {
        failure = e.text();
    } catch (const AscError& e) {
        failure =
            e.status() == 401
                ? L10n::t("Apple anahtarı reddetti: Issuer ID, Key ID ve .p8 dosyasının aynı anahtara ait "
                          "olduğunu kontrol et.",
                          "Apple rejected the key: check that the Issuer ID, Key ID and .p8 file belong to "
                          "the same key.")
                : e.text();
    } catch (const std::exception& e) {
        failure = L10n::t("App Store Connect'e ulaşılamadı. (", "Couldn't reach App Store Connect. (") +
                  errorText(e) + ")";
    }
    if (failure) co_return failure;
    co_await services_.repository->saveAsc(std::move(credentials));
    setState({.hasAppStore = true});
    runInBackground(refresh());
    co_return std::nullopt;
}

QCoro::Task<> DashboardController::disconnectAppStore() {
    co_await services_.repository->clearAsc();
    setState({.hasAppStore = false});
    co_await refresh();
}

QCoro::Task<std::string> DashboardController::readPickedFile(QString path) {
    co_return readChosenFile(path);
}

QCoro::Task<> DashboardController::saveExport(QString path, std::string text) {
    writeExportFile(path, text);
    co_return;
}
