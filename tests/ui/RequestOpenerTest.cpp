/*
 * These tests drive a RequestOpener against a real TallymereApp window and StateController, then
 * read back which page the window ended on. The first fixture sets dashboard state directly on the
 * controller and hands requests to the opener. The second adds a private D-Bus and a recording
 * notification service, so a click travels over the bus to the notifier, whose callback raises the
 * window and opens the request. Clicks from the bus arrive later and are awaited with waitUntil,
 * while the tests that change state after a request flush posted events before looking.
 */
#include "ui/shell/RequestOpener.h"
#include "notify/Alerts.h"
#include "notify/DbusNotifier.h"
#include "support/NotificationService.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"
#include "ui/Named.h"
#include "ui/StateController.h"
#include "ui/UiData.h"
#include "ui/app/AppPage.h"
#include "ui/settings/SettingsPage.h"
#include "ui/shell/Shell.h"
#include "ui/shell/TallymereApp.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {
using ui_data::app;
using ui_data::snapshotOf;

const std::string kNotes = "com.example.notes", kMaps = "com.example.maps";

Snapshot twoApps() {
    return snapshotOf({app(kNotes, "Notes"), app(kMaps, "Maps")});
}

// The window with its opener, as the program puts them together.
struct Opener : ::testing::Test {
    ScopedLang lang{AppLang::en};
    // Declared before the window so that it is destroyed after it: the window is constructed with
    // a reference to this controller.
    std::unique_ptr<StateController> controller;
    std::unique_ptr<TallymereApp> window;
    RequestOpener* opener = nullptr;

    // Can be called again within one test, as the case loops do. The old window must go first,
    // because replacing the controller would leave it with a dangling reference. The state is set
    // before the window is made, so the window starts out in that state.
    void build(DashboardState::Changes state) {
        window.reset();
        controller = std::make_unique<StateController>();
        controller->set(std::move(state));
        window = std::make_unique<TallymereApp>(*controller);
        opener = new RequestOpener(*window, *controller);
        window->resize(1280, 820);
        window->show();
    }
    // Null when the window's current screen is something other than the dashboard, which showing()
    // reports as "(no dashboard)".
    Shell* shell() const {
        const auto* root = qobject_cast<QStackedWidget*>(window->centralWidget());
        return root ? qobject_cast<Shell*>(root->currentWidget()) : nullptr;
    }
    // What the window shows: the dashboard's open app, with " reviews" on its reviews tab, or the overview;
    // the settings page over it first.
    std::string showing() const {
        Shell* s = shell();
        if (!s) return "(no dashboard)";
        std::string shown = s->openApp().value_or("overview");
        if (const AppPage* page = findNamed<AppPage>(*s, "appPage");
            page && page->tabs()->currentIndex() == AppPage::reviews)
            shown += " reviews";
        // The prefix keeps the page underneath in the answer, so a request that changed the app
        // but left the settings open reads "settings over com.example.maps reviews" and fails the
        // comparison.
        if (findNamed<SettingsPage>(*s, "settingsPage")) shown = "settings over " + shown;
        return shown;
    }
};
} // namespace

TEST_F(Opener, OpensTheAppItsReviewsOrTheOverview) {
    struct Case {
        const char* name;
        std::optional<std::string> before;
        bool settings;
        OpenRequest request;
        std::string shown;
    };
    // In the third case Notes is open and the request is Maps with reviews, so the result must be
    // "com.example.maps reviews". The unknown package falls back to the overview, even with Maps
    // open beforehand and reviews asked for.
    const Case cases[] = {
        {"an app", std::nullopt, false, {kNotes}, kNotes},
        {"its reviews", std::nullopt, false, {kNotes, true}, kNotes + " reviews"},
        {"another app's reviews", kNotes, false, {kMaps, true}, kMaps + " reviews"},
        {"its own app's reviews", kNotes, false, {kNotes, true}, kNotes + " reviews"},
        {"the overview", kMaps, false, {}, "overview"},
        {"an app no longer there", kMaps, false, {"com.example.gone", true}, "overview"},
        {"over the settings", std::nullopt, true, {kMaps, true}, kMaps + " reviews"},
    };
    for (const auto& c : cases) {
        // A fresh window for each case, so a page left open by the case before cannot satisfy this
        // one.
        build({.phase = Phase::ready, .snapshot = twoApps()});
        ASSERT_TRUE(shell()) << c.name;
        if (c.before) shell()->open(c.before);
        if (c.settings) shell()->openSettings();
        opener->open(c.request);
        EXPECT_EQ(showing(), c.shown) << c.name;
    }
}

TEST_F(Opener, ARequestBeforeTheFiguresWaitsForThem) {
    struct Case {
        const char* name;
        DashboardState::Changes before;
        // What showing() must return while the request waits. A ready phase without a snapshot
        // already has a dashboard, hence "overview" there.
        std::string meanwhile;
        // The window builds its screens again, after the opener was made.
        bool languageSwitched = false;
    };
    const Case cases[] = {
        {"starting", {.phase = Phase::starting}, "(no dashboard)"},
        {"fetching for the first time", {.phase = Phase::ready}, "overview"},
        {"signing in", {.phase = Phase::needsSignIn}, "(no dashboard)"},
        {"signing in after a language switch", {.phase = Phase::needsSignIn}, "(no dashboard)", true},
    };
    for (const auto& c : cases) {
        build(c.before);
        if (c.languageSwitched) {
            Settings turkish;
            turkish.language = "tr";
            controller->set({.settings = turkish});
        }
        opener->open({kMaps});
        // The later request replaces the waiting one: Maps is asked for first, yet Notes' reviews
        // must be what opens.
        opener->open({kNotes, true});
        // A state change that brings no snapshot must not use up the waiting request.
        controller->set({.refreshing = true});
        // Delivers queued events at once, so work the window or opener deferred is done before the
        // check.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(showing(), c.meanwhile) << c.name;
        controller->set({.phase = Phase::ready, .snapshot = twoApps(), .refreshing = false});
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(showing(), kNotes + " reviews") << c.name;
        // Shown once: where the user goes next, a later refresh leaves them.
        shell()->open(std::nullopt);
        // A second snapshot holding the same apps would bring Notes back if the request were still
        // held.
        controller->set({.snapshot = twoApps()});
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(showing(), "overview") << c.name;
    }
}

TEST_F(Opener, RaisingShowsTheWindowUnminimised) {
    struct Case {
        const char* name;
        void (*hide)(QWidget&);
    };
    const Case cases[] = {
        {"minimised", [](QWidget& w) { w.showMinimized(); }},
        {"hidden", [](QWidget& w) { w.hide(); }},
    };
    for (const auto& c : cases) {
        build({.phase = Phase::ready, .snapshot = twoApps()});
        c.hide(*window);
        // Confirms that the window really was out of view, since otherwise the checks after
        // raise() would pass without raise() doing anything.
        ASSERT_TRUE(window->isMinimized() || !window->isVisible()) << c.name;
        opener->raise();
        EXPECT_TRUE(window->isVisible()) << c.name;
        EXPECT_FALSE(window->isMinimized()) << c.name;
    }
}

namespace {
// The window over a desktop's notifications: a notification service of the test's own on a bus of its
// own, and the alerts of a refresh shown there.
struct NotificationClicks : Opener {
    // Declared before the service, which is built on it, so the bus is also the last of the two to
    // be destroyed.
    PrivateBus bus;
    RecordingService service{bus};
    std::unique_ptr<SystemNotifier> notifier;
    // Requests in order of arrival, so a test can tell which clicks got through and not just where
    // the window ended up.
    std::vector<OpenRequest> opened;

    void SetUp() override {
        ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
        ASSERT_TRUE(service.start());
        // Notes went live and Maps has a new review since the refresh before.
        Snapshot before = twoApps(), after = twoApps();
        std::vector<AppData> was = before.apps.items(), now = after.apps.items();
        was[0].status = AppStatus::pending;
        now[1].reviews =
            SharedList<Review>({ReviewFields{.id = "r1", .author = "A", .stars = 2, .text = "Slow"}});
        before.apps = SharedList<AppData>(std::move(was));
        after.apps = SharedList<AppData>(std::move(now));
        build({.phase = Phase::ready, .snapshot = after});
        notifier = dbusNotifier(bus.connect(QStringLiteral("client")));
        // Registered before init() and show(), so the handler is in place before there is an alert
        // to click.
        notifier->onOpen([this](const OpenRequest& r) {
            opened.push_back(r);
            opener->raise();
            opener->open(r);
        });
        await(notifier->init());
        await(notifier->show(diffSnapshots(before, after)));
        // The tests index these alerts directly: 0 is Notes, 1 is Maps. A fatal failure here makes
        // gtest skip the test body, though TearDown still runs.
        ASSERT_EQ(service.shown.size(), 2u);
        ASSERT_EQ(service.shown[0].summary, "Notes is live 🎉");
        ASSERT_EQ(service.shown[1].summary, "Maps: 1 yeni yorum");
    }
    // The notifier goes before the named connection it was given, and both go before the bus
    // member is destroyed. Qt keeps named connections in a process-wide registry, so they are
    // removed by name for the next test to use again.
    void TearDown() override {
        notifier.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    }
};
} // namespace

TEST_F(NotificationClicks, AClickOpensItsAppAndNewReviewsTheReviewsTab) {
    window->showMinimized();
    service.click(service.shown[1].id);
    ASSERT_TRUE(waitUntil([&] { return showing() == kMaps + " reviews"; })) << showing();
    EXPECT_FALSE(window->isMinimized());
    // Starts from Maps' reviews tab, so this shows both the change of app and that an alert about
    // going live does not ask for the reviews.
    service.click(service.shown[0].id);
    ASSERT_TRUE(waitUntil([&] { return showing() == kNotes; })) << showing();
}

TEST_F(NotificationClicks, AClickSentByAnotherPeerIsIgnored) {
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    stranger.send(actionInvoked(service.shown[1].id, QStringLiteral("default")));
    stranger.send(actionInvoked(service.shown[1].id, QStringLiteral("default"),
                                QDBusConnection(QStringLiteral("client")).baseService()));
    // Once its messages are through the bus daemon, a click the service sends comes after them.
    stranger.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    // The stranger's messages named the Maps alert and this click names Notes. Had one of them
    // been accepted, opened would begin with a Maps request instead of holding just Notes.
    service.click(service.shown[0].id);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, (std::vector<OpenRequest>{{kNotes}}));
    EXPECT_EQ(showing(), kNotes);
}
