#pragma once

#include "state/DashboardController.h"
#include "store/LocalFiles.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <string>

class Protection;

// What the app is put together from: its data folder and the few things a test or the host chooses.
struct Wiring {
    LocalFiles files;
    std::string version;
    // Opens the consent page; the default browser unless a test answers it.
    std::function<void(const QUrl&)> openUrl;
    // None: the platform's own.
    std::shared_ptr<Protection> protection;
    std::shared_ptr<SystemNotifier> notifier;
    // The clock of the sign-in and the refresh.
    std::function<DateTime()> now = [] { return DateTime::now(); };
    // The pause between two tries of a failed call; none waits for real.
    std::function<QCoro::Task<>(int ms)> wait;
};

// The controller's services with every address from the data folder's endpoints: the sign-in, the
// refresh, notifications, the update check and the alerts.
DashboardServices wireServices(Wiring wiring);
