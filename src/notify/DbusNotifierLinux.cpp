#include "core/Errors.h"
#include "core/l10n.h"
#include "notify/DbusNotifier.h"
#include "notify/PlatformNotifier.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <vector>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDefaultAction = QStringLiteral("default");
// A service that never answers must not hold up the start for the bus's default 25 s.
constexpr int kSetUpTimeoutMs = 5000;
// The notifications whose click is still awaited; a service that never says one closed must not make the
// list grow for as long as the app runs.
constexpr size_t kAwaitedMax = 64;

// Notifications through a bus's org.freedesktop.Notifications service; a click on one opens what it is
// about.
class DbusNotifier : public QObject, public PlatformNotifier {
    Q_OBJECT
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
        if (!listening_) {
            // Any peer on the bus can send these signals; each is checked against the service that
            // answered.
            bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                         SLOT(actionInvoked(QDBusMessage)));
            bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                         SLOT(notificationClosed(QDBusMessage)));
            listening_ = true;
        }
        co_return true;
    }

    QCoro::Task<> post(std::uint32_t id, Alert alert) override {
        const OpenRequest request = openRequest(alert);
        QVariantMap hints;
        hints.insert(QStringLiteral("x-tallymere-id"), QVariant::fromValue(uint(id)));
        if (alert.packageName)
            hints.insert(QStringLiteral("x-tallymere-package"), QString::fromStdString(*alert.packageName));
        QString body = QString::fromStdString(alert.body);
        // Review texts come from strangers: a markup-reading service must show them, not interpret them.
        if (markup_) body = body.toHtmlEscaped();
        // The default action is the click on the notification; services that show actions as buttons
        // label it.
        const QStringList actions{kDefaultAction, QString::fromStdString(L10n::t("Aç", "Open"))};
        QDBusMessage notify =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
        // Replaces id 0: the service numbers notifications itself, and ours must not replace anyone's.
        notify << QStringLiteral("Tallymere") << uint(0) << QString() << QString::fromStdString(alert.title)
               << body << actions << hints << int(-1);
        const QDBusPendingCall call = bus_.asyncCall(notify);
        const QDBusMessage reply = co_await call;
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw AppError((reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString());
        if (reply.signature() == QLatin1String("u"))
            keep(reply.arguments().first().toUInt(), reply.service(), request);
    }

private slots:
    void actionInvoked(const QDBusMessage& message) {
        if (message.signature() != QLatin1String("us")) return;
        const QVariantList args = message.arguments();
        if (args[1].toString() != kDefaultAction) return;
        // Kept until the service says it closed: a resident notification can be clicked again.
        const auto found = find(args[0].toUInt(), message.service());
        if (found == awaited_.end()) return;
        const OpenRequest request = found->request;
        opened(request);
    }

    void notificationClosed(const QDBusMessage& message) {
        if (message.signature() != QLatin1String("uu")) return;
        const auto found = find(message.arguments().first().toUInt(), message.service());
        if (found != awaited_.end()) awaited_.erase(found);
    }

private:
    // A notification of this run: the service's id for it, the bus name of the service that gave the id,
    // and what a click on it opens.
    struct Awaited {
        uint id;
        QString service;
        OpenRequest request;
    };

    void keep(uint id, const QString& service, OpenRequest request) {
        if (awaited_.size() == kAwaitedMax) awaited_.erase(awaited_.begin());
        awaited_.push_back({id, service, std::move(request)});
    }

    // Ids are the service's own, and another peer, or a service started since, may use the same ones: only
    // the peer that gave the id speaks for it.
    std::vector<Awaited>::iterator find(uint id, const QString& sender) {
        return std::find_if(awaited_.begin(), awaited_.end(), [&](const Awaited& a) {
            return a.id == id && !sender.isEmpty() && a.service == sender;
        });
    }

    QDBusConnection bus_;
    bool markup_ = false;
    bool listening_ = false;
    std::vector<Awaited> awaited_;
};
} // namespace

std::unique_ptr<SystemNotifier> dbusNotifier(QDBusConnection bus) {
    return std::make_unique<DbusNotifier>(std::move(bus));
}

std::unique_ptr<SystemNotifier> platformNotifier() {
    return dbusNotifier(QDBusConnection::sessionBus());
}

#include "notify/DbusNotifierLinux.moc"
