#include "ui/ScreenReader.h"

#include "support/TaskWait.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <memory>

namespace {
const QString kConnection = QStringLiteral("screenReader");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

QDBusMessage method(const QString& service, const QString& path, const QString& interface,
                    const QString& name, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, name);
    message.setArguments(arguments);
    return message;
}

QDBusMessage getRole(const QString& service, const QString& path) {
    return method(service, path, kAccessible, QStringLiteral("GetRole"));
}

QDBusMessage getName(const QString& service, const QString& path) {
    return method(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                  {kAccessible, QStringLiteral("Name")});
}

// The reply, or an error when none came in time.
QDBusMessage call(const QDBusConnection& bus, const QDBusMessage& message, QDeadlineTimer deadline) {
    const QDBusPendingCall pending = bus.asyncCall(message, int(deadline.remainingTime()));
    if (!waitUntil([&] { return pending.isFinished(); }, int(deadline.remainingTime())))
        return message.createErrorReply(QDBusError::Timeout, QStringLiteral("no answer"));
    return pending.reply();
}
} // namespace

ScreenReader::~ScreenReader() {
    QDBusConnection::disconnectFromBus(kConnection);
}

QString ScreenReader::start(int ms) {
    const QDeadlineTimer deadline(ms);
    const QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) return QStringLiteral("no session bus");
    // The session bus starts the accessibility bus with its own environment, where no runtime folder puts
    // the socket in the real home's cache: one path for every session at once, which a run beside this one
    // would take over. This session's bus gets a folder of its own.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QMap<QString, QString> runtime{{QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path()}};
    const QDBusMessage placed =
        call(session,
             method(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"),
                    {QVariant::fromValue(runtime)}),
             deadline);
    if (placed.type() != QDBusMessage::ReplyMessage)
        return "cannot set the bus's folder: " + placed.errorMessage();
    // Qt makes its bridge on first use; the bridge joins the accessibility bus once that bus is running.
    QAccessible::isActive();
    // Asking for the address starts the bus.
    const QDBusMessage address = call(session,
                                      method(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                                      deadline);
    if (address.type() != QDBusMessage::ReplyMessage)
        return "no accessibility bus: " + address.errorMessage();
    bus_ = QDBusConnection::connectToBus(address.arguments().value(0).toString(), kConnection);
    if (!bus_.isConnected()) return "cannot join the accessibility bus: " + bus_.lastError().message();
    bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                 QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage)));

    // The bridge reads the registered events and follows their changes before it joins the registry: once
    // the app is listed there, it hears of the registration below.
    if (const QString missing = findApp(deadline); !missing.isEmpty()) return missing;
    const QDBusMessage registered =
        call(bus_,
             method(kRegistry, QStringLiteral("/org/a11y/atspi/registry"), kRegistry,
                    QStringLiteral("RegisterEvent"), {QStringLiteral("object:state-changed:showing")}),
             deadline);
    if (registered.type() != QDBusMessage::ReplyMessage)
        return "cannot register: " + registered.errorMessage();
    // The registry told the bridge before it answered, so the bridge knows by the time it answers us.
    return settle(int(deadline.remainingTime()))
               ? QString()
               : QStringLiteral("the app does not answer on the accessibility bus");
}

QString ScreenReader::findApp(QDeadlineTimer deadline) {
    const QString name = QCoreApplication::applicationName();
    while (app_.isEmpty()) {
        if (deadline.hasExpired()) return QStringLiteral("the app never joined the accessibility registry");
        const QDBusMessage apps =
            call(bus_, method(kRegistry, kRoot, kAccessible, QStringLiteral("GetChildren")), deadline);
        if (apps.type() != QDBusMessage::ReplyMessage) continue;
        const QDBusArgument list = apps.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            const QDBusMessage named = call(bus_, getName(service, path.path()), deadline);
            if (named.arguments().value(0).value<QDBusVariant>().variant().toString() == name) app_ = service;
        }
        list.endArray();
    }
    return QString();
}

bool ScreenReader::settle(int ms) {
    // The app's answer leaves after the signals it sent before; here their slots run before the answer's,
    // as both come through this thread's event queue in the order they arrived.
    const auto answered = std::make_shared<bool>(false);
    ask(getRole(app_, kRoot), [answered](const QDBusMessage&) { *answered = true; });
    return waitUntil([&] { return *answered && asking_ == 0; }, ms);
}

void ScreenReader::stateChanged(const QDBusMessage& event) {
    const QVariantList arguments = event.arguments();
    if (arguments.value(0).toString() != QStringLiteral("showing") || arguments.value(1).toInt() != 1) return;
    const QString service = event.service();
    const QString path = event.path();
    ++asking_;
    ask(getRole(service, path), [this, service, path](const QDBusMessage& role) {
        const quint32 number = role.arguments().value(0).toUInt();
        ask(getName(service, path), [this, number](const QDBusMessage& name) {
            heard_.push_back({number, name.arguments().value(0).value<QDBusVariant>().variant().toString()});
            --asking_;
        });
    });
}

void ScreenReader::ask(const QDBusMessage& question,
                       const std::function<void(const QDBusMessage&)>& answered) {
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(question), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [answered](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        answered(w->reply());
    });
}
