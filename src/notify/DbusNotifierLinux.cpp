#include "core/Errors.h"
#include "notify/DbusNotifier.h"
#include "notify/PlatformNotifier.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// A service that never answers must not hold up the start for the bus's default 25 s.
constexpr int kSetUpTimeoutMs = 5000;

// Notifications through a bus's org.freedesktop.Notifications service.
class DbusNotifier : public PlatformNotifier {
public:
    explicit DbusNotifier(QDBusConnection bus) : bus_(std::move(bus)) {}

protected:
    QCoro::Task<bool> registerApp() override {
        if (!bus_.isConnected()) co_return false;
        const QDBusMessage ask =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
        const QDBusPendingCall call = bus_.asyncCall(ask, kSetUpTimeoutMs);
        const QDBusMessage reply = co_await call;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return false;
        markup_ = reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
        co_return true;
    }

    QCoro::Task<> post(std::uint32_t id, Alert alert) override {
        QVariantMap hints;
        hints.insert(QStringLiteral("x-tallymere-id"), QVariant::fromValue(uint(id)));
        if (alert.packageName)
            hints.insert(QStringLiteral("x-tallymere-package"), QString::fromStdString(*alert.packageName));
        QString body = QString::fromStdString(alert.body);
        // Review texts come from strangers: a markup-reading service must show them, not interpret them.
        if (markup_) body = body.toHtmlEscaped();
        QDBusMessage notify =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
        // Replaces id 0: the service numbers notifications itself, and ours must not replace anyone's.
        notify << QStringLiteral("Tallymere") << uint(0) << QString() << QString::fromStdString(alert.title)
               << body << QStringList() << hints << int(-1);
        const QDBusPendingCall call = bus_.asyncCall(notify);
        const QDBusMessage reply = co_await call;
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw AppError((reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString());
    }

private:
    QDBusConnection bus_;
    bool markup_ = false;
};
} // namespace

std::unique_ptr<SystemNotifier> dbusNotifier(QDBusConnection bus) {
    return std::make_unique<DbusNotifier>(std::move(bus));
}

std::unique_ptr<SystemNotifier> platformNotifier() {
    return dbusNotifier(QDBusConnection::sessionBus());
}
