#include "notify/PlatformNotifier.h"

#include "core/l10n.h"

QCoro::Task<> PlatformNotifier::init() {
    if (ready_) co_return;
    try {
        auto registering = registerApp();
        ready_ = co_await registering;
    } catch (...) {
        ready_ = false;
    }
}

QCoro::Task<> PlatformNotifier::show(std::vector<Alert> alerts) {
    if (!ready_ || alerts.empty()) co_return;
    if (alerts.size() > kMaxShown) {
        const std::string more = std::to_string(alerts.size() - (kMaxShown - 1));
        alerts.resize(kMaxShown - 1);
        alerts.push_back({.title = L10n::t("+" + more + " değişiklik daha", "+" + more + " more changes"),
                          .body = L10n::t("Ayrıntılar Tallymere'te.", "Details in Tallymere.")});
    }
    for (Alert& alert : alerts) {
        const std::uint32_t id = nextId_++;
        auto posted = post(id, std::move(alert));
        co_await posted;
    }
}
