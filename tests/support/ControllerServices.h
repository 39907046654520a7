#pragma once

#include "state/DashboardWiring.h"
#include "support/PlainProtection.h"

#include <memory>

// Takes alerts and shows nothing.
struct QuietNotifier : SystemNotifier {
    QCoro::Task<> init() override { co_return; }
    QCoro::Task<> show(std::vector<Alert>) override { co_return; }
};

// The app's own wiring for tests: credential files in plain text, no notifications, pauses between tries
// that end at once, and `openUrl` as the browser.
inline Wiring testWiring(
    LocalFiles files, std::function<void(const QUrl&)> openUrl = [](const QUrl&) {}) {
    return Wiring{
        .files = std::move(files),
        .version = "1.0.0",
        .openUrl = std::move(openUrl),
        .protection = std::make_shared<PlainProtection>(),
        .notifier = std::make_shared<QuietNotifier>(),
        .wait = [](int) -> QCoro::Task<> { co_return; },
    };
}
