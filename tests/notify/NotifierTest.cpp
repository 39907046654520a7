#include "core/Errors.h"
#include "notify/DbusNotifier.h"
#include "support/NotificationService.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"

#include <QDBusConnection>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <ostream>

// Readable failures.
static void PrintTo(const OpenRequest& r, std::ostream* os) {
    *os << "{" << (r.packageName.empty() ? "(overview)" : r.packageName) << (r.reviews ? " | reviews" : "")
        << "}";
}

namespace {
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

namespace {
// Clicks on the notifications of one show: a status change, new reviews, another status change and the
// summary of the rest; and on a last one that marks where the clicks before it end.
class NotifierClicks : public Notifier {
protected:
    void SetUp() override {
        Notifier::SetUp();
        ASSERT_TRUE(service.start());
        notifier_ = notifier();
        notifier_->onOpen([this](const OpenRequest& r) { opened.push_back(r); });
        await(notifier_->init());
        std::vector<Alert> list = alerts(5);
        list[1].aboutReviews = true;
        await(notifier_->show(std::move(list)));
        await(notifier_->show({{"Marker", "", kMarker.packageName}}));
        ASSERT_EQ(service.shown.size(), 5u);
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
        Notifier::TearDown();
    }
    uint id(size_t shown) const { return service.shown[shown].id; }
    // What the clicks so far opened, once a click on the marker, sent after them, has arrived.
    std::vector<OpenRequest> openedSoFar() {
        service.click(id(4));
        if (!waitUntil([&] { return !opened.empty() && opened.back() == kMarker; }))
            return {{"(the marker's click is lost)"}};
        std::vector<OpenRequest> got = opened;
        got.pop_back();
        opened.clear();
        return got;
    }
    // Another peer on the bus, sending as if it were the service; its messages have reached the bus
    // daemon, and so are on their way ahead of anything the service sends later.
    void strangerSends(const QDBusMessage& message) {
        QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
        stranger.send(message);
        stranger.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }
    QString client() const { return QDBusConnection(QStringLiteral("client")).baseService(); }

    const OpenRequest kMarker{"com.example.marker"};
    std::unique_ptr<SystemNotifier> notifier_;
    std::vector<OpenRequest> opened;
};
} // namespace

TEST_F(NotifierClicks, EachOffersOneActionInTheLanguageInForce) {
    for (const auto& n : service.shown)
        EXPECT_EQ(n.actions, (QStringList{"default", "Open"})) << n.summary.toStdString();
    lang.set(AppLang::tr);
    await(notifier_->show(alerts(1)));
    EXPECT_EQ(service.shown.back().actions, (QStringList{"default", "Aç"}));
}

TEST_F(NotifierClicks, AClickOpensWhatItsNotificationIsAbout) {
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<OpenRequest> opened;
    };
    const Case cases[] = {
        {"a status change", [&] { service.click(id(0)); }, {{"com.example.app0"}}},
        {"new reviews", [&] { service.click(id(1)); }, {{"com.example.app1", true}}},
        {"the summary", [&] { service.click(id(3)); }, {{}}},
        {"clicked again", [&] { service.click(id(1)); }, {{"com.example.app1", true}}},
        {"an action of another kind", [&] { service.click(id(0), "reply"); }, {}},
        {"another program's notification", [&] { service.click(7); }, {}},
        {"after it closed",
         [&] {
             service.close(id(2));
             service.click(id(2));
         },
         {}},
        {"the same id from another peer", [&] { strangerSends(actionInvoked(id(0), "default")); }, {}},
        {"the same id from another peer, to this program alone",
         [&] { strangerSends(actionInvoked(id(0), "default", client())); },
         {}},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(openedSoFar(), c.opened) << c.name;
    }
}

TEST_F(NotifierClicks, AServiceStartedSinceSpeaksOnlyForItsOwnIds) {
    RecordingService next(bus, QStringLiteral("next service"));
    service.stop();
    ASSERT_TRUE(next.start());
    await(notifier_->show({{"Later: 1 yeni yorum", "★5 · ok", "com.example.later"}}));
    ASSERT_EQ(next.shown.size(), 1u);
    // It numbers from the start again: its first id is the old one's first.
    ASSERT_EQ(next.shown[0].id, id(0));
    next.click(id(0));
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, (std::vector<OpenRequest>{{"com.example.later"}}));
}
