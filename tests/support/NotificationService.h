#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// A bus daemon of the test's own: tests run side by side, and each needs the notification name to itself.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.terminate();
        daemon_.waitForFinished();
    }
    bool running() const { return !address_.isEmpty(); }
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
};

inline const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
inline const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// The signal a notification service sends when its notification `id` is clicked; `to` sends it to that
// bus name alone rather than to everyone listening.
inline QDBusMessage actionInvoked(uint id, const QString& action, const QString& to = {}) {
    QDBusMessage signal =
        to.isEmpty() ? QDBusMessage::createSignal(kNotificationsPath, kNotificationsService,
                                                  QStringLiteral("ActionInvoked"))
                     : QDBusMessage::createTargetedSignal(to, kNotificationsPath, kNotificationsService,
                                                          QStringLiteral("ActionInvoked"));
    signal << id << action;
    return signal;
}

// A notification service of our own that records every notification it is asked to show, and clicks them
// as a user would.
class RecordingService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString app;
        uint replaces;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        // What this service answered.
        uint id;
    };
    std::vector<Shown> shown;
    int capabilityAsks = 0;
    QStringList capabilities{QStringLiteral("body")};
    bool failing = false;

    // Its own connection, so calls travel through the bus daemon as they would from another process.
    explicit RecordingService(const PrivateBus& bus, QString name = QStringLiteral("service"))
        : name_(std::move(name)), bus_(bus.connect(name_)) {
        bus_.registerObject(kNotificationsPath, this, QDBusConnection::ExportAllSlots);
    }
    ~RecordingService() override {
        bus_.unregisterService(kNotificationsService);
        bus_.unregisterObject(kNotificationsPath);
        QDBusConnection::disconnectFromBus(name_);
    }
    bool start() { return bus_.registerService(kNotificationsService); }
    void stop() { bus_.unregisterService(kNotificationsService); }

    // The user clicks notification `id`, on its body for the default action.
    void click(uint id, const QString& action = QStringLiteral("default")) {
        bus_.send(actionInvoked(id, action));
    }
    // The notification `id` goes away, as when the user dismisses it.
    void close(uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(kNotificationsPath, kNotificationsService,
                                                         QStringLiteral("NotificationClosed"));
        signal << id << uint(2);
        bus_.send(signal);
    }

public slots:
    QStringList GetCapabilities() {
        ++capabilityAsks;
        return capabilities;
    }
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        if (failing) {
            sendErrorReply(QStringLiteral("org.example.Broken"), QStringLiteral("display gone"));
            return 0;
        }
        // Ids of the service's own numbering, unlike the app's.
        const uint id = uint(shown.size()) + 101;
        shown.push_back({app, replaces, icon, summary, body, actions, hints, id});
        return id;
    }

private:
    QString name_;
    QDBusConnection bus_;
};
