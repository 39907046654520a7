#pragma once

#include "core/OpenRequest.h"
#include "notify/Alert.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <vector>

// Shows alerts as desktop notifications.
class SystemNotifier {
public:
    virtual ~SystemNotifier() = default;
    // Prepares the platform's notifications; never fails.
    virtual QCoro::Task<> init() = 0;
    virtual QCoro::Task<> show(std::vector<Alert> alerts) = 0;

    // Called, on the UI thread, with what a click on one of this run's notifications asks for; none stops
    // the calls. Where the desktop hands clicks to a new start of the program instead, it is never called.
    void onOpen(std::function<void(const OpenRequest&)> handler) { opened_ = std::move(handler); }

protected:
    void opened(const OpenRequest& request) const {
        if (opened_) opened_(request);
    }

private:
    std::function<void(const OpenRequest&)> opened_;
};
