#pragma once

#include "platform/SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <optional>

// The desktop's appearance from the freedesktop settings portal on the session bus.
class PortalAppearance : public SystemAppearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QDBusConnection bus);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<uint> read(const QString& key);

    QDBusConnection bus_;
};
