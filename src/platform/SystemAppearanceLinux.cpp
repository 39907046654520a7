#include "platform/PortalAppearance.h"

#include <QDBusArgument>
#include <QDBusMessage>

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// Read at start with a short wait: the first frame should already be in the chosen look, and a desktop
// without the portal answers at once that it has none.
constexpr int kStartWaitMs = 250;

// The portal wraps its answers in a variant, older ones twice.
uint unwrap(QVariant v) {
    while (v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v.toUInt();
}

// 1 prefers dark, 2 prefers light, 0 (or nothing) states no preference.
std::optional<bool> prefersLight(std::optional<uint> scheme) {
    if (scheme == 1u) return false;
    if (scheme == 2u) return true;
    return std::nullopt;
}
} // namespace

PortalAppearance::PortalAppearance(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // Both settings in one call: a portal slow to start is waited for once.
    const QVariantMap settings = readAppearance();
    Value v;
    if (settings.contains(QStringLiteral("color-scheme")))
        v.light = prefersLight(unwrap(settings.value(QStringLiteral("color-scheme"))));
    v.highContrast = unwrap(settings.value(QStringLiteral("contrast"))) == 1;
    set(v);
    // Only the portal's own signals: the service name ties them to its owner, not to any peer on the bus.
    bus_.connect(kPortal, kPath, kSettings, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
}

QVariantMap PortalAppearance::readAppearance() {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPath, kSettings, QStringLiteral("ReadAll"));
    call << QStringList{kAppearance};
    const QDBusMessage answer = bus_.call(call, QDBus::Block, kStartWaitMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
    // a{sa{sv}}: the settings of each namespace asked for.
    const auto all = qdbus_cast<QMap<QString, QVariantMap>>(answer.arguments().front());
    return all.value(kAppearance);
}

void PortalAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != kAppearance) return;
    Value v = this->value();
    if (key == QLatin1String("color-scheme"))
        v.light = prefersLight(unwrap(value.variant()));
    else if (key == QLatin1String("contrast"))
        v.highContrast = unwrap(value.variant()) == 1;
    else
        return;
    set(v);
}

std::unique_ptr<SystemAppearance> SystemAppearance::create() {
    return std::make_unique<PortalAppearance>(QDBusConnection::sessionBus());
}
