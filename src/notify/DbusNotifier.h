#pragma once

#include "notify/SystemNotifier.h"

#include <QDBusConnection>
#include <memory>

// Notifications through the org.freedesktop.Notifications service of `bus`.
std::unique_ptr<SystemNotifier> dbusNotifier(QDBusConnection bus);
