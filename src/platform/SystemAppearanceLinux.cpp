#include "platform/PortalAppearance.h"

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
    Value v;
    v.light = prefersLight(read(QStringLiteral("color-scheme")));
    v.highContrast = read(QStringLiteral("contrast")).value_or(0) == 1;
    set(v);
    // Only the portal's own signals: the service name ties them to its owner, not to any peer on the bus.
    bus_.connect(kPortal, kPath, kSettings, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
}

std::optional<uint> PortalAppearance::read(const QString& key) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPath, kSettings, QStringLiteral("Read"));
    call << kAppearance << key;
    const QDBusMessage answer = bus_.call(call, QDBus::Block, kStartWaitMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return std::nullopt;
    return unwrap(answer.arguments().front());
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
