#include "notify/PlatformNotifier.h"
#include "notify/Toast.h"

#include <QCoro/QCoroTask>

namespace {
// Toast notifications under the app's user model id.
class ToastNotifier : public PlatformNotifier {
protected:
    QCoro::Task<bool> registerApp() override { co_return toast::registerApp(); }

    QCoro::Task<> post(std::uint32_t id, Alert alert) override {
        toast::show(id, alert.title, alert.body, alert.packageName);
        co_return;
    }
};
} // namespace

std::unique_ptr<SystemNotifier> platformNotifier() {
    return std::make_unique<ToastNotifier>();
}
