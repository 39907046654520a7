#pragma once

#include "state/DashboardController.h"
#include "net/NetworkClient.h"

#include <memory>
#include <optional>

// Takes alerts and shows nothing.
struct QuietNotifier : SystemNotifier {
    QCoro::Task<> init() override { co_return; }
    QCoro::Task<> show(std::vector<Alert>) override { co_return; }
};

// The controller's services around a real sign-in and repository: real plain clients, no notifications, no
// alerts, and `update` as what the update check finds.
inline DashboardServices servicesAround(std::shared_ptr<Auth> auth, std::shared_ptr<Repository> repo,
                                        std::optional<UpdateInfo> update = std::nullopt) {
    return DashboardServices{
        .auth = std::move(auth),
        .repository = std::move(repo),
        .notifier = std::make_shared<QuietNotifier>(),
        .newPlainClient = [] { return std::make_unique<NetworkClient>(); },
        .checkForUpdate = [update](HttpClient&, std::string) -> QCoro::Task<std::optional<UpdateInfo>> {
            std::optional<UpdateInfo> found = update; // a copy: QCoro moves from what it returns
            co_return found;
        },
        .alerts = [](const Snapshot&, const Snapshot&) { return std::vector<Alert>{}; },
        .version = "1.0.0",
    };
}
