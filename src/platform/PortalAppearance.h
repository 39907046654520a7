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
    // The appearance settings the portal has, by key; none when it does not answer.
    QVariantMap readAppearance();

    QDBusConnection bus_;
};
