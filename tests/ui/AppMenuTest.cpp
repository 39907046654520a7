/*
 * Asks for an app's menu from the cards, the table and the sidebar, by mouse and by keyboard, and
 * compares its entries, the copied text and the opened addresses with a table of cases. The lookup
 * helpers turn an app into a Place, which keeps the widget for keys apart from the one for clicks,
 * so one set of gestures works on cards and list views alike. The later tests turn to the figures:
 * copying one with Ctrl+C, and reaching them with Tab and staying there across an update.
 * Clipboard, open menus and recorded addresses are reset between rounds, because a leftover could
 * pass for a result.
 */
#include "ui/widgets/AppMenu.h"
#include "ui/Named.h"
#include "ui/ShellFixture.h"
#include "ui/UiData.h"
#include "ui/UrlRecorder.h"
#include "ui/app/AppPage.h"
#include "ui/overview/AppCard.h"
#include "ui/overview/AppRows.h"
#include "ui/overview/AppTable.h"
#include "ui/overview/OverviewPage.h"
#include "ui/shell/SidebarModel.h"
#include "ui/theme/Text.h"
#include "ui/widgets/Kpi.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <functional>

using namespace ui_data;

namespace {
// The two ids serve different checks: the console and store addresses carry `id`, while the copied
// text is `bundle`.
AppData iosApp(std::string id, std::string bundle, std::string title, AppStatus status) {
    AppData a = app(std::move(id), std::move(title), status);
    a.app.platform = StorePlatform::ios;
    a.app.bundleId = std::move(bundle);
    return a;
}

// Where an app's menu is asked for: the widget that takes the keyboard, and the point of its item there.
struct Place {
    // Gets the focus and the key presses; for the lists this is the view itself.
    QWidget* keyboard;
    QWidget* mouse;
    // In the coordinates of `mouse`, which for the lists is the viewport and not the view.
    QPoint at;
};

// Cards are told apart by accessible name, so the apps of a test need different titles. A missing
// card throws, which spares callers a check for an empty Place.
Place cardOf(Shell& s, const std::string& title) {
    for (AppCard* card : allNamed<AppCard>(s, "appCard"))
        if (card->accessibleName() == qs(title)) return {card, card, card->rect().center()};
    throw std::logic_error("no card of " + title);
}

// Leaves the overview showing the table: the switch away from the cards is not undone here, and
// the test visits the cards first.
Place rowOf(Shell& s, const std::string& id) {
    named<AppTable>(s, "appTable")->setCardsView(false);
    // Lets the switched view take its layout before visualRect is asked for positions.
    QApplication::processEvents();
    auto* rows = named<QListView>(s, "appRows");
    const auto& model = *qobject_cast<const AppRowsModel*>(rows->model());
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.app(row).app.packageName == id) {
            // A key press carries no position, so the current row is what tells the keyboard ways
            // which app is meant.
            rows->setCurrentIndex(model.index(row));
            return {rows, rows->viewport(), rows->visualRect(model.index(row)).center()};
        }
    throw std::logic_error("no row of " + id);
}

// Headers and apps share this list, so `app` is followed only after the header check.
Place sidebarRowOf(Shell& s, const std::string& id) {
    auto* list = named<QListView>(s, "appList");
    const auto& model = *qobject_cast<const SidebarModel*>(list->model());
    for (int row = 0; row < model.rowCount(); ++row)
        if (!model.row(row).header && model.row(row).app->app.packageName == id) {
            list->setCurrentIndex(model.index(row));
            return {list, list->viewport(), list->visualRect(model.index(row)).center()};
        }
    throw std::logic_error("no sidebar row of " + id);
}

// A closed menu may still exist as an object under the same name, so visibility decides what
// counts as open.
std::vector<AppMenu*> openMenus(const Shell& s) {
    std::vector<AppMenu*> open;
    for (AppMenu* m : allNamed<AppMenu>(s, "appMenu"))
        if (m->isVisible()) open.push_back(m);
    return open;
}

// The entries of a menu as "objectName: text".
std::vector<std::string> entries(const QMenu& menu) {
    // Keeps the menu's order and leaves out separators, so a comparison also notices entries that
    // swapped places. One result is "copyPackageName: Copy package name".
    std::vector<std::string> out;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator()) out.push_back((a->objectName() + ": " + a->text()).toStdString());
    return out;
}

// Null when the menu has no entry of that name, so callers ask for the store page only where the
// case expects one.
QAction* entry(const QMenu& menu, const char* name) {
    for (QAction* a : menu.actions())
        if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}
} // namespace

// Runs three places by three ways by five apps, 45 rounds in one window; `what` names the round in
// a failure.
TEST_F(ShellFixture, AnAppsMenuOffersItsIdItsConsoleAndItsStorePageWhereItHasOne) {
    struct Case {
        AppData app;
        std::vector<std::string> entries;
        const char* copied;
        const char* console;
        const char* store; // none where the app has no public page
    };
    const std::string copy = "copyPackageName: Copy package name", play = "openConsole: Open in Play Console",
                      asc = "openConsole: Open in App Store Connect",
                      store = "openStorePage: Open store page";
    const Case cases[] = {
        {app("com.acme.notes", "Notes"),
         {copy, play, store},
         "com.acme.notes",
         "https://play.google.com/apps/publish/?package=com.acme.notes",
         "https://play.google.com/store/apps/details?id=com.acme.notes"},
        // Not on the store yet: its public page does not exist.
        {app("com.acme.draft", "Draft", AppStatus::pending),
         {copy, play},
         "com.acme.draft",
         "https://play.google.com/apps/publish/?package=com.acme.draft",
         nullptr},
        // Live whatever the user's mark says, so its page is there.
        {app("com.acme.marked", "Marked"),
         {copy, play, store},
         "com.acme.marked",
         "https://play.google.com/apps/publish/?package=com.acme.marked",
         "https://play.google.com/store/apps/details?id=com.acme.marked"},
        {iosApp("1234567", "com.acme.sky", "Sky", AppStatus::live),
         {copy, asc, store},
         "com.acme.sky",
         "https://appstoreconnect.apple.com/apps/1234567/distribution",
         "https://apps.apple.com/app/id1234567"},
        {iosApp("7654321", "com.acme.rain", "Rain", AppStatus::pending),
         {copy, asc},
         "com.acme.rain",
         "https://appstoreconnect.apple.com/apps/7654321/distribution",
         nullptr},
    };
    std::vector<AppData> apps;
    for (const Case& c : cases)
        apps.push_back(c.app);
    Settings settings;
    // The mark goes into the settings while the app's own data stays as it was, so this case tells
    // the two sources apart.
    settings.overrides = {{"com.acme.marked", AppStatus::rejected}};
    Shell& s = show(snapshotOf(apps), settings);
    // A widget gets the keyboard focus only in the active window, and the keyboard ways below rely
    // on setFocus.
    QApplication::setActiveWindow(&s);

    struct Way {
        const char* name;
        std::function<void(const Place&)> ask;
    };
    const Way ways[] = {
        {"right click",
         [](const Place& p) {
             // Sent straight to the widget under the point, with the local and global positions
             // agreeing as they would for a real click.
             QContextMenuEvent e(QContextMenuEvent::Mouse, p.at, p.mouse->mapToGlobal(p.at));
             QApplication::sendEvent(p.mouse, &e);
         }},
        {"Shift+F10",
         [](const Place& p) {
             p.keyboard->setFocus();
             QTest::keyClick(p.keyboard, Qt::Key_F10, Qt::ShiftModifier);
         }},
        // The platform follows the menu key with a menu event of its own; one menu opens.
        {"menu key",
         [](const Place& p) {
             p.keyboard->setFocus();
             QTest::keyClick(p.keyboard, Qt::Key_Menu);
             // The point (4, 4) is near the corner and not on the wanted row, so a menu that went
             // by position here could show the wrong app.
             QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                 p.keyboard->mapToGlobal(QPoint(4, 4)));
             QApplication::sendEvent(p.keyboard, &e);
         }},
    };
    struct Where {
        const char* name;
        std::function<Place(const Case&)> place;
    };
    const Where wheres[] = {
        {"card", [&](const Case& c) { return cardOf(s, c.app.app.title); }},
        {"table row", [&](const Case& c) { return rowOf(s, c.app.app.packageName); }},
        {"sidebar", [&](const Case& c) { return sidebarRowOf(s, c.app.app.packageName); }},
    };
    for (const Where& where : wheres)
        for (const Way& way : ways)
            for (const Case& c : cases) {
                const std::string what =
                    std::string(where.name) + ", " + way.name + ": " + c.app.app.packageName;
                // Returns to the state with no app open, which the openApp check at the end of the
                // round needs as its starting point.
                s.open(std::nullopt);
                QApplication::processEvents();
                // The place is looked up anew in each round, since the lookup also switches the
                // view and selects the row.
                way.ask(where.place(c));
                const std::vector<AppMenu*> open = openMenus(s);
                // Stops the test when no menu opened, as front() needs one, and also when the menu
                // key opened two.
                ASSERT_EQ(open.size(), 1u) << what;
                AppMenu& menu = *open.front();
                EXPECT_EQ(entries(menu), c.entries) << what;
                EXPECT_EQ(menu.accessibleName(), qs(c.app.app.title)) << what;

                // Without this, a copy that did nothing could pass on the text left by the round
                // before.
                QApplication::clipboard()->clear();
                entry(menu, "copyPackageName")->trigger();
                EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.copied)) << what;
                // Created before the entries are triggered and new for each round, so its list
                // holds this round's addresses alone.
                UrlRecorder browser;
                entry(menu, "openConsole")->trigger();
                if (c.store) entry(menu, "openStorePage")->trigger();
                // The order is that of the triggers, console before store. Comparing whole lists
                // also catches an address opened twice.
                std::vector<QUrl> expected = {QUrl(QString::fromLatin1(c.console))};
                if (c.store) expected.emplace_back(QString::fromLatin1(c.store));
                EXPECT_EQ(browser.opened, expected) << what;
                // Nothing else happened: the menu opened no app.
                EXPECT_EQ(s.openApp(), std::nullopt) << what;
                // The menu must be gone from the visible ones before the next round counts them.
                menu.close();
                QApplication::processEvents();
            }
}

// The copied text has to follow the language's number format, because it is compared with the
// figure on screen and not with a raw value.
TEST_F(ShellFixture, ControlCOnAFocusedFigureCopiesItAsShown) {
    struct Case {
        AppLang lang;
        bool appPage;
        const char* label;
        const char* shown;
    };
    // 1234.56 swaps its separators between the languages, "$1,234.56" and "$1.234,56". The rate
    // moves its percent sign to the front in Turkish but keeps the point.
    const Case cases[] = {
        {AppLang::en, false, "Estimated earnings", "$1,234.56"},
        {AppLang::tr, false, "Tahmini kazanç", "$1.234,56"},
        {AppLang::en, true, "Match rate", "50.0%"},
        {AppLang::tr, true, "Eşleşme oranı", "%50.0"},
    };
    for (const Case& c : cases) {
        // Set before the window is shown, so labels and figures are made in the case's language.
        lang.set(c.lang);
        Snapshot snap = snapshotOf({app("a", "Alpha")});
        earn(snap, "a", 1234.56);
        Shell& s = show(snap);
        QApplication::setActiveWindow(&s);
        if (c.appPage) {
            s.open("a");
            QApplication::processEvents();
        }
        const QString label = QString::fromUtf8(c.label), shown = QString::fromUtf8(c.shown);
        Kpi* kpi = nullptr;
        // The visibility check leaves out figures on pages not on screen. The ": " after the label
        // keeps a longer label with the same beginning from matching.
        for (Kpi* k : s.findChildren<Kpi*>())
            if (k->isVisible() && k->accessibleName().startsWith(label + ": ")) kpi = k;
        ASSERT_TRUE(kpi) << c.label;
        // Its name carries the figure, as a screen reader says it, and the figure is the one on screen.
        EXPECT_EQ(kpi->accessibleName(), label + ": " + shown);
        EXPECT_EQ(named<QLabel>(*kpi, "value")->text(), shown);
        // Tests the Tab bit alone, so a policy that also takes focus by click passes.
        EXPECT_TRUE(kpi->focusPolicy() & Qt::TabFocus);
        kpi->setFocus(Qt::TabFocusReason);
        // Emptied first, so the text found afterwards must come from this key press.
        QApplication::clipboard()->clear();
        QTest::keyClick(kpi, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), shown) << c.label;
    }
}

TEST_F(ShellFixture, TabReachesTheOverviewsFiguresFirstAndAnUpdateKeepsTheKeyboardOnOne) {
    Snapshot snap = snapshotOf({app("a", "Alpha")});
    earn(snap, "a", 10);
    Shell& s = show(snap);
    QApplication::setActiveWindow(&s);
    auto* overview = named<OverviewPage>(s, "overview");
    // Starting on the page itself makes the first Tab lead to whatever comes first inside it.
    overview->setFocus(Qt::TabFocusReason);
    std::vector<std::string> reached;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* kpi = qobject_cast<Kpi*>(QApplication::focusWidget());
        // The name is cut at its first colon, so "New installs: 5" gives "New installs". A stop
        // that is not a figure is recorded as an empty string and fails the comparison with its
        // position visible.
        reached.push_back(kpi ? kpi->accessibleName().section(u':', 0, 0).toStdString() : std::string());
    }
    EXPECT_EQ(reached,
              (std::vector<std::string>{"Estimated earnings", "Ad impressions", "eCPM", "New installs"}));

    // A refresh brings new figures; the keyboard stays on the same one.
    earn(snap, "a", 5);
    // Hands over a whole new state, as a refresh does; the events processed next let the page take
    // it in before the focus is read.
    controller.set({.snapshot = snap});
    QApplication::processEvents();
    // "New installs" was the fourth and last stop above. A page that replaced its figures instead
    // of updating them would lose the focus here.
    auto* kpi = qobject_cast<Kpi*>(QApplication::focusWidget());
    ASSERT_TRUE(kpi);
    EXPECT_TRUE(kpi->accessibleName().startsWith("New installs: "));
}
