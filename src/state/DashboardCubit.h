#pragma once

#include "Alert.h"
#include "Auth.h"
#include "DashboardState.h"
#include "HttpClient.h"
#include "Repository.h"
#include "SystemNotifier.h"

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
};

// Holds the dashboard state, runs start-up and the refresh cycle, and announces every change.
class DashboardCubit : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshSeconds = 10800;

    explicit DashboardCubit(DashboardServices services, QObject* parent = nullptr);
    ~DashboardCubit() override;

    const DashboardState& state() const { return state_; }
    bool isClosed() const { return closed_; }
    bool hasClient() const { return client_ != nullptr; }
    const QTimer* timer() const { return timer_.get(); }

    QCoro::Task<> start();
    QCoro::Task<> refresh();
    void startTimer();
    QCoro::Task<> backgroundChecks();
    QCoro::Task<> close();

    // Entries trimmed, empty ones dropped, order and duplicates kept; saved, then a refresh.
    QCoro::Task<> setBuckets(std::vector<std::string> buckets);

signals:
    // Emitted on every hand-over, even when nothing changed.
    void changed();

protected:
    // Builds the new state on the one current now, replaces it and announces it.
    void emitState(DashboardState::Changes changes);
    void dropClient();
    void stopTimer();
    // Writes the settings, hands them over, and refreshes when asked to.
    QCoro::Task<> saveSettings(Settings settings, bool refetch = false);

    DashboardServices services_;
    DashboardState state_;
    std::unique_ptr<HttpClient> client_;
    std::unique_ptr<QTimer> timer_;
    bool closed_ = false;
};
