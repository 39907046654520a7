#pragma once

#include "auth/Auth.h"
#include "net/HttpClient.h"
#include "notify/Alert.h"
#include "notify/SystemNotifier.h"
#include "refresh/Repository.h"
#include "state/DashboardState.h"
#include "state/DashboardStore.h"
#include "store/Endpoints.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

// What the controller works with; tests hand in their own.
struct DashboardServices {
    std::shared_ptr<Auth> auth;
    std::shared_ptr<Repository> repository;
    std::shared_ptr<SystemNotifier> notifier;
    std::function<std::unique_ptr<HttpClient>()> newPlainClient;
    std::function<QCoro::Task<std::optional<UpdateInfo>>(HttpClient& client, std::string version)>
        checkForUpdate;
    // The alerts between two refreshes, their status labels in the language in force.
    std::function<std::vector<Alert>(const Snapshot& previous, const Snapshot& next)> alerts;
    std::string version;
    // The web addresses in force, for the pages the screens open in the browser.
    Endpoints endpoints;
};

// Holds the dashboard state, runs start-up and the refresh cycle, and announces every change.
class DashboardController : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshSeconds = 10800;

    // Writes into `store`, or into a store of its own when none is given.
    explicit DashboardController(DashboardServices services, std::shared_ptr<DashboardStore> store = nullptr,
                                 QObject* parent = nullptr);
    ~DashboardController() override;

    const DashboardState& state() const { return store_->state(); }
    bool isClosed() const { return closed_; }
    bool hasClient() const { return client_ != nullptr; }
    const Endpoints& endpoints() const { return services_.endpoints; }
    const std::string& version() const { return services_.version; }
    const QTimer* timer() const { return timer_.get(); }

    // Runs work that nobody awaits; a failure becomes the state's message instead of vanishing.
    void runInBackground(QCoro::Task<> work);

    // Start-up: the stored snapshot, the sign-in, then the first refresh and the background checks.
    QCoro::Task<> start();
    // Restores the sign-in first when the session was never restored, as after an offline start.
    QCoro::Task<> refresh();
    // A refresh nobody awaits, as the refresh button asks for; its failure becomes the message.
    void requestRefresh();
    // The user has read the message.
    void dismissMessage();
    QCoro::Task<> close();

    // The user's commands; failures not named as results reach the calling screen as exceptions.
    QCoro::Task<> signIn();
    // Stops waiting for the browser; the sign-in page shows its button again.
    void cancelSignIn();
    QCoro::Task<> importClient(std::string text);
    // Reads a client file the user picked or dropped; a file that cannot be read shows why.
    QCoro::Task<> importClientFile(QString path);
    QCoro::Task<> resetClient();
    QCoro::Task<> signOut();
    // An error text, or none once the key is stored.
    QCoro::Task<std::optional<std::string>> connectAppStore(AscCredentials credentials);
    QCoro::Task<> disconnectAppStore();
    QCoro::Task<> setBuckets(std::vector<std::string> list);
    QCoro::Task<> setStatusOverride(std::string packageName, std::optional<AppStatus> mark);
    QCoro::Task<> setNotifications(bool on);
    QCoro::Task<> setReadConsole(bool on);
    QCoro::Task<> setLanguage(std::string language);
    // "system", "dark" or "light".
    QCoro::Task<> setAppearance(std::string appearance);
    // The saved reply texts in the order given; blank ones are dropped, the rest kept as typed.
    QCoro::Task<> setReplies(std::vector<std::string> list);
    QCoro::Task<> reply(std::string packageName, std::string reviewId, std::string text);
    QCoro::Task<std::optional<std::string>> sampleReport(std::string packageName, ErrorIssue issue);
    // The text of a file the user picked, such as an App Store key; small files only.
    QCoro::Task<std::string> readPickedFile(QString path);
    // Saves an export where the user chose, replacing the file there.
    QCoro::Task<> saveExport(QString path, std::string text);

signals:
    // Emitted on every hand-over, even when nothing changed.
    void stateChanged();

private:
    // Replaces the preview read at start with the whole snapshot.
    QCoro::Task<> completeSnapshot();
    // Opens the stored App Store key once the window is up; a damaged one means not connected.
    QCoro::Task<> checkAppStoreKey();
    QCoro::Task<> untilSnapshotComplete();
    void startTimer();
    // The notifier and the update check, once per start.
    QCoro::Task<> backgroundChecks();
    // Hands the changed state to the store unless the controller is closed.
    void setState(DashboardState::Changes changes);
    void dropClient();
    void stopTimer();
    QCoro::Task<> saveSettings(Settings settings, bool refetch = false);
    // Leaves the signed-in session: no timer, no client.
    void leaveSession();
    // Keeps the client of a sign-in, then starts the timer and the first refresh; a closed controller
    // only closes it.
    QCoro::Task<> beginSession(std::unique_ptr<HttpClient> client);
    // Restores the stored sign-in; on a failure other than an expired sign-in the cached figures stay and
    // the timer tries again later.
    QCoro::Task<> restoreSession();

    DashboardServices services_;
    std::shared_ptr<DashboardStore> store_;
    // Shared so that a command still running keeps the client it started with alive after a sign-out.
    std::shared_ptr<HttpClient> client_;
    std::unique_ptr<QTimer> timer_;
    // Counts the sessions left, so that a restore that ends after a sign-out does not sign back in.
    int sessionsLeft_ = 0;
    bool closed_ = false;
};
