#include "platform/SystemAppearance.h"
#include "support/TaskWait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QThread>
#include <gtest/gtest.h>

// The desktop's appearance as the settings portal on the session bus gives it, with a portal of the test's
// own on a connection and thread of its own, as a real one is another process.
namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 2, contrast = 0;

public slots:
    // The settings of the namespaces asked for, as the portal's ReadAll gives them.
    QMap<QString, QVariantMap> ReadAll(const QStringList& namespaces) {
        QMap<QString, QVariantMap> out;
        if (namespaces.contains(QStringLiteral("org.freedesktop.appearance")))
            out[QStringLiteral("org.freedesktop.appearance")] = {{QStringLiteral("color-scheme"), scheme},
                                                                 {QStringLiteral("contrast"), contrast},
                                                                 {QStringLiteral("accent-color"), 0.5}};
        return out;
    }
};

// A session-bus connection of its own with what it serves, on a thread of its own.
struct Peer {
    QThread thread;
    QString name;
    explicit Peer(const QString& connection) : name(connection) { thread.start(); }
    ~Peer() {
        QDBusConnection::disconnectFromBus(name);
        thread.quit();
        thread.wait();
    }
    QDBusConnection bus() const { return QDBusConnection(name); }
    // Runs on the peer's thread, where its objects live.
    template <class F> void run(F f) { QMetaObject::invokeMethod(&helper_, f, Qt::BlockingQueuedConnection); }
    void attach() { helper_.moveToThread(&thread); }

private:
    QObject helper_;
};

void changeSetting(const QDBusConnection& bus, const char* key, uint value) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kSettings, QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QString::fromLatin1(key)
           << QVariant::fromValue(QDBusVariant(value));
    bus.send(signal);
}
} // namespace

TEST(SystemAppearance, FollowsTheSettingsPortalAndNoOtherSender) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    Peer portal(QStringLiteral("fake-portal"));
    portal.attach();
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    auto* fake = new FakePortal;
    fake->moveToThread(&portal.thread);
    portal.run([&] {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, portal.name);
        ASSERT_TRUE(bus.registerObject(kPath, fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(kPortal));
    });

    const std::unique_ptr<SystemAppearance> appearance = SystemAppearance::create();
    EXPECT_EQ(appearance->value().light, true);
    EXPECT_FALSE(appearance->value().highContrast);

    changeSetting(portal.bus(), "color-scheme", 1);
    EXPECT_TRUE(waitUntil([&] { return appearance->value().light == false; }));
    changeSetting(portal.bus(), "contrast", 1);
    EXPECT_TRUE(waitUntil([&] { return appearance->value().highContrast; }));
    changeSetting(portal.bus(), "color-scheme", 0);
    EXPECT_TRUE(waitUntil([&] { return !appearance->value().light; }));

    // Another peer on the bus speaking for the portal is not listened to.
    Peer stranger(QStringLiteral("stranger"));
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, stranger.name);
    changeSetting(other, "color-scheme", 2);
    changeSetting(portal.bus(), "accent-color", 5); // and a key it does not use, from the portal, comes after
    QThread::msleep(50);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(appearance->value().light);
    portal.run([&] { delete fake; });
}

#include "SystemAppearanceTest.moc"
