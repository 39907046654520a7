#include "core/Errors.h"
#include "notify/DbusNotifier.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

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

// A notification service of our own that records every notification it is asked to show.
class RecordingService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString app;
        uint replaces;
        QString icon, summary, body;
        QVariantMap hints;
    };
    std::vector<Shown> shown;
    int capabilityAsks = 0;
    QStringList capabilities{QStringLiteral("body")};
    bool failing = false;

    // Its own connection, so calls travel through the bus daemon as they would from another process.
    explicit RecordingService(const PrivateBus& bus) : bus_(bus.connect(QStringLiteral("service"))) {
        bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    }
    ~RecordingService() override {
        bus_.unregisterService(kService);
        bus_.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }
    bool start() { return bus_.registerService(kService); }

public slots:
    QStringList GetCapabilities() {
        ++capabilityAsks;
        return capabilities;
    }
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        if (failing) {
            sendErrorReply(QStringLiteral("org.example.Broken"), QStringLiteral("display gone"));
            return 0;
        }
        shown.push_back({app, replaces, icon, summary, body, hints});
        return uint(shown.size()) + 100;
    }

private:
    QDBusConnection bus_;
};

std::vector<Alert> alerts(int n) {
    std::vector<Alert> list;
    for (int i = 0; i < n; ++i)
        list.push_back(
            {"t" + std::to_string(i), "b" + std::to_string(i), "com.example.app" + std::to_string(i)});
    return list;
}

class Notifier : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.running()) << "dbus-daemon did not start"; }
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("client")); }
    std::unique_ptr<SystemNotifier> notifier() const {
        return dbusNotifier(bus.connect(QStringLiteral("client")));
    }
    std::vector<QString> summaries() const {
        std::vector<QString> s;
        for (const auto& n : service.shown)
            s.push_back(n.summary);
        return s;
    }
    std::vector<uint> ids() const {
        std::vector<uint> s;
        for (const auto& n : service.shown)
            s.push_back(n.hints.value(QStringLiteral("x-tallymere-id")).toUInt());
        return s;
    }
    ScopedLang lang{AppLang::en};
    PrivateBus bus;
    RecordingService service{bus};
};
} // namespace

TEST_F(Notifier, AtMostFourWithASummaryOfTheRest) {
    struct Case {
        int count;
        AppLang lang;
        std::vector<QString> summaries;
        QString lastBody;
    };
    const Case cases[] = {
        {1, AppLang::en, {"t0"}, "b0"},
        {4, AppLang::en, {"t0", "t1", "t2", "t3"}, "b3"},
        {5, AppLang::en, {"t0", "t1", "t2", "+2 more changes"}, "Details in Tallymere."},
        {12, AppLang::en, {"t0", "t1", "t2", "+9 more changes"}, "Details in Tallymere."},
        {5, AppLang::tr, {"t0", "t1", "t2", "+2 değişiklik daha"}, "Ayrıntılar Tallymere'te."},
        {0, AppLang::en, {}, ""},
    };
    ASSERT_TRUE(service.start());
    for (const auto& c : cases) {
        service.shown.clear();
        lang.set(c.lang);
        auto notifier = this->notifier();
        await(notifier->init());
        await(notifier->show(alerts(c.count)));
        ASSERT_EQ(summaries(), c.summaries) << c.count;
        if (c.count == 0) continue;
        EXPECT_EQ(service.shown.back().body, c.lastBody) << c.count;
        for (size_t i = 0; i < service.shown.size(); ++i) {
            const auto& n = service.shown[i];
            EXPECT_EQ(n.app, "Tallymere");
            EXPECT_EQ(n.replaces, 0u);
            EXPECT_EQ(n.icon, "");
            const bool summary = c.count > 4 && i == 3;
            EXPECT_EQ(n.hints.value("x-tallymere-package").toString(),
                      summary ? QString() : QStringLiteral("com.example.app%1").arg(i))
                << c.count << " #" << i;
        }
    }
}

TEST_F(Notifier, IdsKeepGrowingAcrossRefreshes) {
    ASSERT_TRUE(service.start());
    auto notifier = this->notifier();
    await(notifier->init());
    await(notifier->init());
    EXPECT_EQ(service.capabilityAsks, 1);
    await(notifier->show(alerts(2)));
    await(notifier->show(alerts(1)));
    await(notifier->show(alerts(6)));
    EXPECT_EQ(ids(), (std::vector<uint>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(Notifier, NoServiceIsNoFailure) {
    // No service, or no bus at all, when the app starts: set-up answers no, and showing stays silent even
    // once a service appears.
    auto notifier = this->notifier();
    auto unconnected = dbusNotifier(QDBusConnection(QStringLiteral("never connected")));
    EXPECT_NO_THROW(await(notifier->init()));
    EXPECT_NO_THROW(await(unconnected->init()));
    ASSERT_TRUE(service.start());
    EXPECT_NO_THROW(await(notifier->show(alerts(2))));
    EXPECT_NO_THROW(await(unconnected->show(alerts(2))));
    EXPECT_TRUE(service.shown.empty());
}

TEST_F(Notifier, ServiceFailureEndsTheShow) {
    ASSERT_TRUE(service.start());
    auto notifier = this->notifier();
    await(notifier->init());
    service.failing = true;
    try {
        await(notifier->show(alerts(3)));
        FAIL() << "no failure";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "org.example.Broken: display gone");
    }
    service.failing = false;
    await(notifier->show(alerts(1)));
    EXPECT_EQ(ids(), std::vector<uint>{1});
}

TEST_F(Notifier, BodyEscapedOnlyForMarkupReadingServices) {
    struct Case {
        QStringList capabilities;
        QString body;
    };
    const Case cases[] = {
        {{"body", "body-markup"}, "★5 · &lt;b&gt;fast&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;"},
        {{"body"}, "★5 · <b>fast</b> & <a href=\"x\">"},
    };
    ASSERT_TRUE(service.start());
    for (const auto& c : cases) {
        service.capabilities = c.capabilities;
        service.shown.clear();
        auto notifier = this->notifier();
        await(notifier->init());
        await(notifier->show(
            {{"Notes: 1 yeni yorum", "★5 · <b>fast</b> & <a href=\"x\">", "com.example.notes"}}));
        ASSERT_EQ(service.shown.size(), 1u);
        EXPECT_EQ(service.shown[0].body, c.body) << c.capabilities.join(",").toStdString();
        EXPECT_EQ(service.shown[0].summary, "Notes: 1 yeni yorum");
    }
}

#include "NotifierTest.moc"
