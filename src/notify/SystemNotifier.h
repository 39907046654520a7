#pragma once

#include "notify/Alert.h"

#include <QCoro/QCoroTask>
#include <vector>

// Shows alerts as desktop notifications.
class SystemNotifier {
public:
    virtual ~SystemNotifier() = default;
    // Prepares the platform's notifications; never fails.
    virtual QCoro::Task<> init() = 0;
    virtual QCoro::Task<> show(std::vector<Alert> alerts) = 0;
};
