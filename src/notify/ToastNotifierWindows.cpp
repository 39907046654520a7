#include "notify/PlatformNotifier.h"
#include "notify/Toast.h"

#include <QCoro/QCoroTask>
#include <QtDebug>

namespace {
// Toast notifications under the app's user model id.
class ToastNotifier : public PlatformNotifier {
protected:
    QCoro::Task<bool> registerApp() override {
        const std::string why = toast::registerApp();
        // Windows without a toast service (a server core, Wine) runs on without notifications.
        if (!why.empty()) {
            qWarning("Desktop notifications are off: %s", why.c_str());
            co_return false;
        }
        if (const std::string links = toast::registerLaunchScheme(); !links.empty())
            qWarning("A click on a notification cannot open Tallymere: %s", links.c_str());
        co_return true;
    }

    QCoro::Task<> post(std::uint32_t id, Alert alert) override {
        toast::show(id, alert.title, alert.body, launchArgument(openRequest(alert)));
        co_return;
    }
};
} // namespace

std::unique_ptr<SystemNotifier> platformNotifier() {
    return std::make_unique<ToastNotifier>();
}
