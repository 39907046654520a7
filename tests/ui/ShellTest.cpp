/*
 * Builds a whole Shell over a state the test sets and checks what its sidebar, top bar, banners
 * and pages show. Except for the first test, they start with the fixture's show(), which sets the
 * ready phase and a snapshot before it creates the shell. Later changes go through
 * controller.set(), and the same shell is expected to follow them without being rebuilt. The
 * sidebar is read through its model: modelOf() finds it and listed() turns its rows into strings
 * that can be compared whole. Mouse and key events are sent where the way the input arrives
 * matters; elsewhere the shell's methods are called directly.
 */
#include "ui/shell/Shell.h"
#include "core/Errors.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"
#include "ui/ModelCheck.h"
#include "ui/Named.h"
#include "ui/ShellFixture.h"
#include "ui/StateController.h"
#include "ui/UiData.h"
#include "ui/UrlRecorder.h"
#include "ui/artwork/AppIcon.h"
#include "ui/overview/OverviewPage.h"
#include "ui/shell/Sidebar.h"
#include "ui/shell/SidebarDelegate.h"
#include "ui/shell/TopBar.h"
#include "ui/shell/UpdateBanner.h"
#include "ui/widgets/FittedLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ui_data;

namespace {
// Accepts the shell or the sidebar, since the list is searched for below the given widget. That
// widget must contain appList with a SidebarModel on it: the result of the cast is dereferenced at
// once.
const SidebarModel& modelOf(const QWidget& sidebar) {
    return *qobject_cast<const SidebarModel*>(named<QListView>(sidebar, "appList")->model());
}

// What the sidebar's list shows: headers as "#status count", apps by package name.
std::vector<std::string> listed(const Sidebar& s) {
    // The model has rows only for what is on show. A collapsed group therefore gives its header
    // alone, and the header still carries the full count: two live apps read "#live 2" with
    // nothing after it.
    const SidebarModel& model = modelOf(s);
    std::vector<std::string> out;
    for (int i = 0; i < model.rowCount(); ++i) {
        // A row is either a header, with a status and a count, or an app. The app pointer is
        // followed only for rows that are not headers.
        const auto& r = model.row(i);
        out.push_back(r.header ? "#" + std::string(appStatusName(r.status)) + " " + std::to_string(r.count)
                               : r.app->app.packageName);
    }
    return out;
}

} // namespace

TEST_F(ShellFixture, BeforeTheFirstSnapshotOnlyTheFirstFetchIsShown) {
    controller.set({.phase = Phase::ready});
    // Built by hand because show() would set a snapshot first, and this test needs the ready phase
    // without one. The shell is never put on screen, hence isVisibleTo(), which asks whether a
    // widget would be visible if its window were.
    Shell s(controller);
    checkModel(named<QListView>(s, "appList")->model());
    QWidget* frame = named<QWidget>(s, "frame");
    EXPECT_FALSE(frame->isVisibleTo(&s));
    const auto texts = s.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* l) {
        return l->isVisibleTo(l->window()) && l->text() == "Fetching your data for the first time…";
    }));
    controller.set({.snapshot = snapshotOf({})});
    EXPECT_TRUE(frame->isVisibleTo(&s));
}

TEST_F(ShellFixture, AFailureInTheBackgroundIsShownUntilDismissed) {
    Shell& s = show(snapshotOf({app("a.live", "Alpha")}));
    EXPECT_EQ(s.bannerText(), "");
    // Nobody awaits this command: only the message can tell the user it failed.
    controller.controller.runInBackground([]() -> QCoro::Task<> {
        // Being inside a coroutine, the exception is kept in the task and reaches
        // runInBackground() there. The lambda captures nothing, so the coroutine needs nothing
        // from the temporary it was called on.
        throw StateError("disk full");
        // Never reached, but it makes the lambda a coroutine. Without it the throw would leave the
        // call itself, before runInBackground() had a task to watch.
        co_return;
    }());
    // The failure may arrive only after the event loop has run, so the banner is waited for
    // instead of being read at once.
    EXPECT_TRUE(waitUntil([&s] { return !s.bannerText().isEmpty(); }));
    EXPECT_EQ(s.bannerText(), "disk full");
    // Shown before the first snapshot too, and over the settings page.
    controller.set({.snapshot = std::nullopt, .clearSnapshot = true});
    EXPECT_EQ(s.bannerText(), "disk full");
    controller.set({.snapshot = snapshotOf({})});
    s.openSettings();
    EXPECT_EQ(s.bannerText(), "disk full");
    QTest::mouseClick(named<QToolButton>(s, "dismissMessage"), Qt::LeftButton);
    // Dismissing must clear the message in the state itself. If only the banner were hidden, the
    // next state change could bring it back.
    EXPECT_FALSE(controller.controller.state().message);
    EXPECT_EQ(s.bannerText(), "");
}

TEST_F(ShellFixture, TheUpdateBannerLeadsToThisSystemsDownload) {
    Shell& s = show(snapshotOf({app("a.live", "Alpha")}));
    // There is no banner widget at all until an update is known; the shell creates it when the
    // state changes.
    EXPECT_EQ(s.findChild<UpdateBanner*>(), nullptr);
    controller.set({.update = UpdateInfo{"1.3.0", "https://example.com/Tallymere-1.3.0.exe",
                                         "https://example.com/tallymere/"}});
    UpdateBanner* banner = s.findChild<UpdateBanner*>();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->text(), "New version: 1.3.0");
    UrlRecorder browser;
    QTest::mouseClick(banner, Qt::LeftButton);
    // The installer is for Windows; a Linux copy comes from a package, and its page says how to update.
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], QUrl("https://example.com/tallymere/"));
}

TEST_F(ShellFixture, KeyboardShortcutsDoWhatTheirButtonsDo) {
    Shell& s = show(snapshotOf({app("a.live", "Alpha")}));
    // Shortcuts fire only in the active window, and focusWidget() is null without one.
    QApplication::setActiveWindow(&s);
    auto* bar = named<TopBar>(s, "topBar");
    // Only the keys are under test: this controller has no services to refresh with, and the export would
    // open its dialog.
    QObject::disconnect(bar, &TopBar::refreshRequested, &controller.controller, nullptr);
    // Cuts only the connection to this receiver. The signal is still emitted, so the spies below
    // count it.
    QObject::disconnect(bar, &TopBar::exportRequested, &s, nullptr);
    QSignalSpy refresh(bar, &TopBar::refreshRequested), exporting(bar, &TopBar::exportRequested),
        periods(bar, &TopBar::periodChosen);
    // Sends the key where the keyboard would: to the widget that has the focus, or to the shell if
    // none has. It is looked up on each press, because the keys under test move the focus.
    const auto press = [&s](QKeyCombination key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &s;
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    };
    struct Case {
        QKeyCombination key;
        QSignalSpy* spy;
    };
    const Case cases[] = {
        {Qt::Key_F5, &refresh}, {Qt::CTRL | Qt::Key_R, &refresh}, {Qt::CTRL | Qt::Key_E, &exporting}};
    for (const Case& c : cases) {
        // Two cases share the refresh spy, so each compares with the count just before its own
        // press: F5 takes it from 0 to 1, Ctrl+R from 1 to 2.
        const qsizetype before = c.spy->size();
        press(c.key);
        EXPECT_EQ(c.spy->size(), before + 1) << QKeySequence(c.key).toString().toStdString();
    }
    // The digit keys have consecutive codes, so i = 0, 1, 2 gives Ctrl+1, Ctrl+2 and Ctrl+3.
    for (int i = 0; i < 3; ++i)
        press(Qt::CTRL | Qt::Key(Qt::Key_1 + i));
    ASSERT_EQ(periods.size(), 3);
    // The keys follow the order of Range::all(), so changing that order also changes which period
    // a key chooses.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(periods[i].at(0).value<Range>(), Range(Range::all()[static_cast<std::size_t>(i)]));
    EXPECT_EQ(named<QToolButton>(s, "refreshButton")->toolTip(), "Refresh (F5)");

    press(Qt::CTRL | Qt::Key_K);
    EXPECT_EQ(QApplication::focusWidget(), named<QLineEdit>(s, "appSearch"));
    s.open("a.live");
    QApplication::processEvents();
    // Pressed after the search field took the focus above, so this also covers going back from an
    // app opened in that situation.
    press(Qt::ALT | Qt::Key_Left);
    EXPECT_EQ(findNamed<QWidget>(s, "appPage"), nullptr);
    press(Qt::CTRL | Qt::Key_Comma);
    EXPECT_TRUE(findNamed<QWidget>(s, "settingsPage"));
    press(Qt::ALT | Qt::Key_Left);
    EXPECT_EQ(findNamed<QWidget>(s, "settingsPage"), nullptr);
    // While a refresh runs its keys do nothing, as its button does.
    controller.set({.refreshing = true});
    // The request itself must not be emitted; it would not be enough for a receiver to ignore it.
    const qsizetype before = refresh.size();
    press(Qt::Key_F5);
    EXPECT_EQ(refresh.size(), before);
}

TEST_F(ShellFixture, SidebarGroupsByEffectiveStatusInTheFixedOrderAndCollapses) {
    Settings settings;
    // One override for each side of the rule: the mark on a.live has no effect, while b.pending
    // moves from pending to rejected.
    settings.overrides = {{"a.live", AppStatus::rejected}, {"b.pending", AppStatus::rejected}};
    Shell& s = show(
        snapshotOf({app("a.live", "Alpha"), app("b.pending", "Beta", AppStatus::pending),
                    app("c.draft", "Gamma", AppStatus::draft), app("d.unknown", "Delta", AppStatus::unknown),
                    app("e.live", "Epsilon"), app("f.testing", "Zeta", AppStatus::testing)}),
        settings);
    Sidebar& bar = *named<Sidebar>(s, "sidebar");
    QLineEdit* search = named<QLineEdit>(bar, "appSearch");
    // A live app stays live whatever its mark; draft and unknown start collapsed.
    EXPECT_EQ(listed(bar),
              (std::vector<std::string>{"#rejected 1", "b.pending", "#live 2", "a.live", "e.live",
                                        "#testing 1", "f.testing", "#draft 1", "#unknown 1"}));
    // Draft started collapsed and opens, live started open and closes. The live header keeps its
    // count of 2 although its apps are no longer listed.
    bar.toggle(AppStatus::draft);
    bar.toggle(AppStatus::live);
    EXPECT_EQ(listed(bar), (std::vector<std::string>{"#rejected 1", "b.pending", "#live 2", "#testing 1",
                                                     "f.testing", "#draft 1", "c.draft", "#unknown 1"}));

    // A query expands every group with a match; toggles made meanwhile show once it is cleared.
    search->setText("  E ");
    // The query is trimmed and compared without regard to case, leaving "e". It matches "Beta",
    // "Delta" and "Zeta" by title and a.live by package name. Neither "Gamma" nor c.draft has an
    // e, so the draft group goes away with its header, although it had been opened.
    EXPECT_EQ(listed(bar),
              (std::vector<std::string>{"#rejected 1", "b.pending", "#live 2", "a.live", "e.live",
                                        "#testing 1", "f.testing", "#unknown 1", "d.unknown"}));
    // Toggled while the query holds every matching group open, so nothing may change until it is
    // cleared. Then testing is collapsed, and draft and live are as they were left before the
    // search.
    bar.toggle(AppStatus::testing);
    search->clear();
    EXPECT_EQ(listed(bar), (std::vector<std::string>{"#rejected 1", "b.pending", "#live 2", "#testing 1",
                                                     "#draft 1", "c.draft", "#unknown 1"}));
}

TEST_F(ShellFixture, AHeaderTogglesOncePerClickAlsoWhereOneClickActivates) {
    Shell& s = show(snapshotOf({app("a.live", "Alpha"), app("e.live", "Epsilon")}));
    Sidebar& bar = *named<Sidebar>(s, "sidebar");
    auto* list = named<QListView>(bar, "appList");
    // As on desktops where one click activates an item, KDE Plasma's default.
    struct SingleClick : QProxyStyle {
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* returned) const override {
            // With this hint the view reports one click both as clicked and as activated. If each
            // of them toggled the group, the second would undo the first and the list would look
            // unchanged.
            if (hint == SH_ItemView_ActivateItemOnSingleClick) return 1;
            return QProxyStyle::styleHint(hint, option, widget, returned);
        }
    } singleClick;
    list->setStyle(&singleClick);
    // With live apps only, row 0 is the header of the live group.
    const QModelIndex header = list->model()->index(0, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(header).center());
    EXPECT_EQ(listed(bar), (std::vector<std::string>{"#live 2"}));
    // Return reaches the header through activation alone, without a click, and has to open the
    // group again.
    list->setCurrentIndex(header);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(listed(bar), (std::vector<std::string>{"#live 2", "a.live", "e.live"}));
    // A widget does not own the style set on it, and the list outlives this function in the
    // fixture's shell. It must let go of the local style before that is destroyed.
    list->setStyle(nullptr);
}

TEST_F(ShellFixture, TheTopBarKeepsItsHeightAndElidesALongTitle) {
    Shell& s = show(snapshotOf({app("com.acme.long", QString(300, u'W').toStdString())}));
    s.resize(960, 600); // the window's minimum
    QApplication::processEvents();
    auto* bar = named<TopBar>(s, "topBar");
    // The height with the short overview title, taken after the resize has been laid out. The
    // app's page must keep it, or the content would jump when an app is opened.
    const int overview = bar->height();
    s.open("com.acme.long");
    QApplication::processEvents();
    EXPECT_EQ(bar->height(), overview);
    auto* title = named<FittedLabel>(*bar, "pageTitle");
    // The second part of fitted() is the text as shortened for the label. It must end in an
    // ellipsis and, measured in the label's own font, be no wider than the label, while the
    // tooltip keeps the full title.
    EXPECT_TRUE(title->fitted().second.endsWith(QString::fromUtf8("…")));
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->fitted().second), title->width());
    EXPECT_EQ(title->toolTip(), title->text());
}

TEST_F(ShellFixture, SearchFindsTitlesAndPackageNamesButNotBundleIds) {
    AppData ios = app("1234567", "Weather Pro");
    // The only place where "sky" occurs is this bundle id, so that query must find nothing. For
    // the same reason "acme" finds com.acme.notes alone.
    ios.app.platform = StorePlatform::ios;
    ios.app.bundleId = "com.acme.sky";
    Shell& s = show(snapshotOf({app("com.acme.notes", "Notes"), ios, app("tr.rehber", "İSTANBUL Rehberi")}));
    const Sidebar& bar = *named<Sidebar>(s, "sidebar");
    // The Turkish cases need more than lowercasing: Unicode turns İ into an i followed by a
    // combining dot, which "istanbul" does not contain.
    const std::vector<std::pair<QString, std::vector<std::string>>> cases = {
        {"NOTES", {"#live 1", "com.acme.notes"}}, {"istanbul", {"#live 1", "tr.rehber"}},
        {"REHBERİ", {"#live 1", "tr.rehber"}},    {"acme", {"#live 1", "com.acme.notes"}},
        {"weather", {"#live 1", "1234567"}},      {"sky", {}},
    };
    for (const auto& [query, expected] : cases) {
        named<QLineEdit>(bar, "appSearch")->setText(query);
        EXPECT_EQ(listed(bar), expected) << query.toStdString();
        // With no match the list itself is hidden, not just left empty.
        EXPECT_EQ(named<QListView>(bar, "appList")->isVisibleTo(&bar), !expected.empty());
    }
}

TEST_F(ShellFixture, WarningTriangleStartsExactlyAtPlaysThresholds) {
    struct Case {
        std::optional<double> crash, anr;
        bool warned;
    };
    // Pairs on either side of each limit: a crash rate of 0.0109 warns and 0.0108 does not, an ANR
    // rate of 0.0047 warns and 0.0046 does not. One rate over its limit is enough, two just below
    // do not add up, and a missing rate never warns.
    const std::vector<Case> cases = {{0.0109, std::nullopt, true}, {0.0108, std::nullopt, false},
                                     {std::nullopt, 0.0047, true}, {std::nullopt, 0.0046, false},
                                     {0.0108, 0.0046, false},      {std::nullopt, std::nullopt, false}};
    std::vector<AppData> apps;
    for (std::size_t i = 0; i < cases.size(); ++i)
        apps.push_back(withRates(app("app" + std::to_string(i), "App " + std::to_string(i)), cases[i].crash,
                                 cases[i].anr));
    Shell& s = show(snapshotOf(apps));
    const SidebarModel& model = modelOf(s);
    // The apps are all live, so row 0 is the one header and the apps start at row 1.
    for (int row = 1; row < model.rowCount(); ++row) {
        // The sidebar has an order of its own, so the case is taken from the package name and not
        // from the row: "app3" without its first three letters is 3.
        const std::size_t i = std::stoul(model.row(row).app->app.packageName.substr(3));
        EXPECT_EQ(model.marked(row).warning, cases[i].warned) << i;
    }
}

TEST_F(ShellFixture, UnansweredPillCountsEveryStoredReviewAndExplainsItself) {
    AppData a = app("a", "Alpha");
    std::vector<Review> reviews;
    for (int i = 0; i < 4; ++i) {
        ReviewFields r;
        r.id = std::to_string(i);
        r.time = DateTime::localMidnight(daysAgo(200)); // far before every period
        // One of the four reviews has a reply, so the pill has to show 3. Their age puts them
        // outside every period, which proves that the count does not depend on the chosen one.
        if (i == 0) r.reply = "thanks";
        reviews.push_back(r);
    }
    a.reviews = SharedList<Review>(reviews);
    // The crash rate of 0.02 is over the limit, so the row carries the warning triangle beside the
    // pill and both tips can be checked.
    Shell& s = show(snapshotOf({withRates(a, 0.02, std::nullopt)}));
    const SidebarModel& model = modelOf(s);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.marked(1).unanswered, 3);

    QListView* list = named<QListView>(s, "appList");
    const QRect item = list->visualRect(model.index(1));
    auto* delegate = static_cast<SidebarDelegate*>(list->itemDelegate());
    // The marks are worked out for the item's rectangle, so their centres can be passed straight
    // back to tipAt(). The point 4 pixels in from the corner lies on neither mark and has no tip.
    const auto marks = delegate->marks(item, 1);
    EXPECT_EQ(delegate->tipAt(item, 1, marks.pill.center()), "Unanswered reviews");
    EXPECT_EQ(delegate->tipAt(item, 1, marks.warning.center()), "Crash/ANR rate above Play's threshold");
    EXPECT_EQ(delegate->tipAt(item, 1, item.topLeft() + QPointF(4, 4)), "");
}

TEST_F(ShellFixture, ErrorsButtonShowsTheNumberOfFailedSources) {
    Snapshot snap = snapshotOf({app("a", "Alpha")});
    Shell& s = show(snap);
    QToolButton* errors = named<QToolButton>(s, "errorsButton");
    const TopBar* bar = named<TopBar>(s, "topBar");
    EXPECT_FALSE(errors->isVisibleTo(bar));

    // One failure belongs to an app and the other to none; both count.
    snap.errors = {
        {.source = Source::reviews, .app = "Alpha", .failure = {FailureKind::google, 500, "backend"}},
        {.source = Source::admob, .failure = {FailureKind::network, 0, "Failed host lookup"}}};
    controller.set({.snapshot = snap});
    EXPECT_TRUE(errors->isVisibleTo(bar));
    EXPECT_EQ(errors->toolTip(), "2 sources failed");
    EXPECT_EQ(errors->accessibleName(), "2 sources failed");

    // The language is switched before the second shell is built, so that one has its texts in
    // Turkish from the start.
    lang.set(AppLang::tr);
    StateController trController;
    trController.set({.phase = Phase::ready, .snapshot = snap});
    Shell turkish(trController);
    EXPECT_EQ(named<QToolButton>(turkish, "errorsButton")->toolTip(), "2 kaynak alınamadı");
}

TEST_F(ShellFixture, RefreshButtonIsDisabledWithASpinnerWhileRefreshing) {
    Shell& s = show(snapshotOf({}));
    QToolButton* refresh = named<QToolButton>(s, "refreshButton");
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->accessibleName(), "Refresh");
    controller.set({.refreshing = true});
    EXPECT_FALSE(refresh->isEnabled());
    // The icon is taken away while the refresh runs, leaving the button's place to the spinner.
    EXPECT_TRUE(refresh->icon().isNull());
    controller.set({.refreshing = false});
    EXPECT_TRUE(refresh->isEnabled());
}

TEST_F(ShellFixture, AnOpenAppMissingFromTheSnapshotShowsTheOverviewUntilItReturns) {
    Snapshot with = snapshotOf({app("a", "Alpha"), app("b", "Beta")});
    Shell& s = show(with);
    const QLabel* title = named<QLabel>(s, "pageTitle");
    s.open("b");
    EXPECT_EQ(title->text(), "Beta");
    EXPECT_EQ(named<QLabel>(s, "pageSubtitle")->text(), "b");
    EXPECT_FALSE(findNamed<OverviewPage>(s, "overview"));

    controller.set({.snapshot = snapshotOf({app("a", "Alpha")})});
    EXPECT_EQ(title->text(), "Overview");
    EXPECT_TRUE(findNamed<OverviewPage>(s, "overview"));
    // The shell remembers which app was asked for even while it shows the overview. That is why
    // "Beta" comes back below without another call to open().
    EXPECT_EQ(s.openApp(), "b");

    controller.set({.snapshot = with});
    EXPECT_EQ(title->text(), "Beta");
}

TEST_F(ShellFixture, EveryInteractiveControlHasAnAccessibleName) {
    Snapshot snap = snapshotOf({app("a", "Alpha")});
    snap.errors = {{.source = Source::admob, .failure = {FailureKind::network, 0, "down"}}};
    Shell& s = show(snap);
    // Every stop of the keyboard on each page says what it is, scrolling areas included.
    const auto check = [&s](const char* page) {
        QApplication::processEvents();
        for (auto* w : s.findChildren<QWidget*>()) {
            // A widget with a focus proxy hands the focus on, so it is the proxy that needs the
            // name.
            if (!w->isVisibleTo(&s) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
                << page << ": " << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    };
    check("overview");
    s.open("a");
    auto* tabs = s.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    // Only the current tab's page counts as visible, so each tab is brought forward before its
    // controls are checked.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        check(tabs->tabText(tab).toUtf8().constData());
    }
    s.openInbox();
    check("inbox");
    s.openSettings();
    check("settings");
}
