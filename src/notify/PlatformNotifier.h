#pragma once

#include "notify/SystemNotifier.h"

#include <cstdint>
#include <memory>

// What every desktop's notifier shares: one set-up, at most four notifications a refresh, ids that keep
// growing.
class PlatformNotifier : public SystemNotifier {
public:
    static constexpr size_t kMaxShown = 4;

    QCoro::Task<> init() final;
    // Throws the service's failure for the notification it could not show.
    QCoro::Task<> show(std::vector<Alert> alerts) final;

protected:
    // Announces the application to the service; true only when the service accepted it.
    virtual QCoro::Task<bool> registerApp() = 0;
    // Hands one notification to the service.
    virtual QCoro::Task<> post(std::uint32_t id, Alert alert) = 0;

private:
    bool ready_ = false;
    std::uint32_t nextId_ = 0;
};

// Notifications of this desktop: org.freedesktop.Notifications on Linux, toasts on Windows.
std::unique_ptr<SystemNotifier> platformNotifier();
