/*
 * Checks that each shortcut does what it stands for, and that the sheet of shortcuts matches the
 * keys really bound. The first test presses the keys Shortcuts::keys() gives for each tested entry
 * and looks at the effect on the shell. The listing test works the other way round: it opens the
 * pages one after another, gathers their bound keys with boundKeys(), and compares that set with
 * the lines of the sheet. The others cover opening and closing the sheet, and its look in both
 * languages. openSheet() is the common way to ask whether the sheet is showing.
 */
#include "support/ScopedLang.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/ShellFixture.h"
#include "ui/UiData.h"
#include "ui/app/AppPage.h"
#include "ui/app/ReplyDialog.h"
#include "ui/reviews/ReviewInbox.h"
#include "ui/shell/ShortcutsSheet.h"
#include "ui/shell/TopBar.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <set>

using namespace ui_data;

namespace {
// Sends only the first combination of the sequence, so it suits shortcuts of a single stroke, and
// the sequence must not be empty. The key goes to the focused widget, as from a keyboard, or to
// the window if nothing has the focus.
void press(QWidget& window, const QKeySequence& key) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, key[0].key(), key[0].keyboardModifiers());
}

// The sub-lines under the overview's figures, where the period is named.
bool showsPeriod(const Shell& s, const char* label) {
    // Compares the whole text, such as "All apps, 7 days", so another period or another wording
    // does not count.
    for (QLabel* line : allNamed<QLabel>(s, "subLine"))
        if (line->text() == QStringLiteral("All apps, %1").arg(QLatin1String(label))) return true;
    return false;
}

// Over the shell's window, which is the shell itself in a fixture of its own.
ShortcutsSheet* openSheet(const Shell& s) {
    ShortcutsSheet* sheet = findNamed<ShortcutsSheet>(*s.window(), "shortcutsSheet");
    // A sheet that exists but is hidden counts as closed, so callers need to test only for null.
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

// Every key a shortcut or an action below `root` answers to.
std::set<QString> boundKeys(const QObject& root) {
    // Sees only what exists below the root at the moment of the call; pages created later need
    // another call. The portable form spells keys the same way in every language and on every
    // platform, so sets from different places can be compared.
    std::set<QString> keys;
    for (const QShortcut* s : root.findChildren<QShortcut*>())
        for (const QKeySequence& k : s->keys())
            keys.insert(k.toString(QKeySequence::PortableText));
    for (const QAction* a : root.findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            keys.insert(k.toString(QKeySequence::PortableText));
    return keys;
}
} // namespace

TEST_F(ShellFixture, EachShortcutDoesWhatItSays) {
    Snapshot snap = snapshotOf({app("a.live", "Alpha")});
    Shell& s = show(snap);
    auto* bar = named<TopBar>(s, "topBar");
    // This controller has no services to refresh with, and the export would open its dialog: the keys are
    // what is under test, up to the requests.
    QObject::disconnect(bar, &TopBar::refreshRequested, &controller.controller, nullptr);
    QObject::disconnect(bar, &TopBar::exportRequested, &s, nullptr);
    QSignalSpy refresh(bar, &TopBar::refreshRequested), exporting(bar, &TopBar::exportRequested);

    struct Case {
        Shortcut shortcut;
        // Run before every single key press, to bring the shell into a state in which the shortcut
        // has a visible effect.
        std::function<void()> before;
        // Asked exactly once after each press: the refresh and export checks advance their own
        // counters when called.
        std::function<bool()> done;
    };
    const auto none = [] {};
    // A common starting point: settings closed, no app open and the 28-day period.
    const auto calm = [&] {
        s.closeSettings();
        s.open(std::nullopt);
        s.setPeriod(Range::d28);
    };
    // The spies keep counting across keys, so these hold the expected totals. When refresh is
    // tried with F5 and then Ctrl+R, the totals are 1 and then 2.
    std::size_t refreshes = 0, exports = 0;
    // Quit comes last because it hides the window the other cases need. Back appears three times,
    // once for each kind of page it can leave.
    const Case cases[] = {
        {Shortcut::refresh, none, [&] { return std::size_t(refresh.size()) == ++refreshes; }},
        {Shortcut::exportCsv, none, [&] { return std::size_t(exporting.size()) == ++exports; }},
        {Shortcut::settings, calm, [&] { return findNamed<QWidget>(s, "settingsPage") != nullptr; }},
        {Shortcut::searchApps, [&] { s.openSettings(); },
         [&] {
             return QApplication::focusWidget() == named<QLineEdit>(s, "appSearch") &&
                    !findNamed<QWidget>(s, "settingsPage");
         }},
        {Shortcut::period7, calm, [&] { return showsPeriod(s, "7 days"); }},
        {Shortcut::period28,
         [&] {
             // calm() already chooses 28 days, so the check would pass without any key. Starting
             // from 90 makes the change visible.
             calm();
             s.setPeriod(Range::d90);
         },
         [&] { return showsPeriod(s, "28 days"); }},
        {Shortcut::period90, calm, [&] { return showsPeriod(s, "90 days"); }},
        {Shortcut::back, [&] { s.open("a.live"); },
         [&] { return findNamed<AppPage>(s, "appPage") == nullptr; }},
        {Shortcut::back, [&] { s.openInbox(); },
         [&] { return findNamed<ReviewInbox>(s, "inbox") == nullptr; }},
        {Shortcut::back, [&] { s.openSettings(); },
         [&] { return findNamed<QWidget>(s, "settingsPage") == nullptr; }},
        {Shortcut::shortcuts, calm, [&] { return openSheet(s) != nullptr; }},
        {Shortcut::quit, calm, [&] { return !s.isVisible(); }},
    };
    for (const Case& c : cases) {
        for (const QKeySequence& key : Shortcuts::keys(c.shortcut)) {
            const std::string name = key.toString().toStdString();
            // The previous key may have left the sheet open over the shell, and it would then
            // receive the next key.
            if (ShortcutsSheet* sheet = openSheet(s)) sheet->reject();
            // Quitting hides the shell, so it is shown again in case the shortcut has a further
            // key.
            s.show();
            QApplication::setActiveWindow(&s);
            // Takes the focus away from, say, the search field an earlier case moved to, so the
            // next key does not depend on it.
            if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
            c.before();
            QApplication::processEvents();
            press(s, key);
            QApplication::processEvents();
            EXPECT_TRUE(c.done()) << name;
        }
    }
}

TEST_F(ShellFixture, TheSheetOpensOnceAndClosesWithEscapeOrItsButton) {
    Shell& s = show(snapshotOf({app("a.live", "Alpha")}));
    QApplication::setActiveWindow(&s);
    QTest::keyClick(&s, Qt::Key_F1);
    ShortcutsSheet* sheet = openSheet(s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), "Keyboard shortcuts");
    // Asked again while it is open, the same sheet comes forward.
    EXPECT_EQ(s.showShortcuts(), sheet);
    // A second sheet would carry the same object name, so the count shows that showShortcuts() did
    // not create one.
    EXPECT_EQ(allNamed<ShortcutsSheet>(s, "shortcutsSheet").size(), 1u);

    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(openSheet(s));
    // The top bar's button, then the sheet's own Close.
    named<QToolButton>(s, "shortcutsButton")->click();
    // Looked up again, since after closing the earlier pointer need not belong to the sheet now
    // showing.
    sheet = openSheet(s);
    ASSERT_TRUE(sheet);
    auto* close = named<QPushButton>(*sheet, "closeShortcuts");
    EXPECT_EQ(close->text(), "Close");
    EXPECT_EQ(close->accessibleName(), "Close");
    close->click();
    EXPECT_FALSE(openSheet(s));
    EXPECT_EQ(named<QToolButton>(s, "shortcutsButton")->toolTip(), "Keyboard shortcuts (F1)");
}

TEST_F(ShellFixture, TheSheetListsEveryShortcutTheCodeBinds) {
    // Every place that binds keys: the overview's figures, an app's page with its tabs and reviews, every
    // app's reviews, the settings with their saved replies, and the reply dialog.
    AppData a = withInstalls(app("a.live", "Alpha"), {{1, 5}});
    // The review gives the app's page and the inbox something to bind keys for, and is also the
    // one the reply dialog is opened on.
    ReviewFields r;
    r.id = "r1";
    r.author = "Ayşe";
    r.stars = 4;
    r.text = "Nice";
    r.time = DateTime::localMidnight(daysAgo(1));
    a.reviews = SharedList<Review>({r});
    Snapshot snap = snapshotOf({a});
    earn(snap, "a.live", 12.5);
    Settings settings;
    // As many as have keys of their own.
    for (int i = 1; i <= 9; ++i)
        settings.replies.push_back("Saved reply " + std::to_string(i));
    Shell& s = show(snap, settings);
    std::set<QString> bound = boundKeys(s);
    s.open("a.live");
    auto* tabs = named<AppPage>(s, "appPage")->tabs();
    // Gathers after each switch, because a tab may create its shortcuts only when it is first
    // shown.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        // merge() moves over the keys not yet in the set; repeated ones stay behind in the
        // temporary and vanish with it.
        bound.merge(boundKeys(s));
    }
    s.openInbox();
    bound.merge(boundKeys(s));
    s.openSettings();
    bound.merge(boundKeys(s));
    // The dialog is a separate object and not a child of the shell, so its keys are gathered on
    // their own.
    ReplyDialog dialog(controller, a.app, r);
    bound.merge(boundKeys(dialog));

    std::set<QString> listed;
    ShortcutsSheet sheet;
    for (Shortcut sc : Shortcuts::all()) {
        QWidget* line = sheet.line(sc);
        ASSERT_TRUE(line) << Shortcuts::text(sc).toStdString();
        std::vector<QString> caps;
        for (QLabel* cap : allNamed<QLabel>(*line, "keyCap"))
            caps.push_back(cap->text());
        // In a series the "…" between keys is not a key and has no cap on the sheet, so it is left
        // out before the caps are compared in order.
        std::vector<QString> expected;
        for (const QString& k : Shortcuts::keyTexts(sc))
            if (!(Shortcuts::isSeries(sc) && k == QStringLiteral("…"))) expected.push_back(k);
        EXPECT_EQ(caps, expected) << Shortcuts::text(sc).toStdString();
        EXPECT_TRUE(line->accessibleName().startsWith(Shortcuts::text(sc) + ": "));
        // front() needs at least one key text, so every shortcut in Shortcuts::all() must have
        // one.
        EXPECT_TRUE(line->accessibleName().contains(expected.front()));
        for (const QKeySequence& k : Shortcuts::keys(sc))
            listed.insert(k.toString(QKeySequence::PortableText));
    }
    // A key bound anywhere but missing from the sheet would be one the user cannot learn of.
    for (const QString& key : bound)
        EXPECT_TRUE(listed.count(key)) << key.toStdString() << " is bound but not on the sheet";
    // And the keys the sheet is known to list are bound, in their native text.
    for (const char* key : {"F5", "Ctrl+R", "Ctrl+E", "Ctrl+,", "Ctrl+K", "Ctrl+1", "Ctrl+2", "Ctrl+3", "Esc",
                            "Alt+Left", "F1", "Ctrl+/", "Ctrl+Q", "Ctrl+Tab", "Ctrl+F", "Ctrl+C", "Ctrl+9"})
        EXPECT_TRUE(bound.count(QString::fromLatin1(key))) << key;
}

TEST(Screens, ShortcutsSheetInBothLanguages) {
    struct Case {
        const char* lang;
        const char* title;
        const char* close;
        const char* group;
    };
    const Case cases[] = {
        {"en", "Keyboard shortcuts", "Close", "NAVIGATION"},
        {"tr", "Klavye kısayolları", "Kapat", "LİSTELER VE YORUMLAR"},
    };
    for (const Case& c : cases) {
        // The language comes in through the settings text, {"language":"tr"} for the second case,
        // and not through a ScopedLang.
        Shown shown(std::string(R"({"language":")") + c.lang + R"("})");
        Shell& shell = shown.shell();
        QApplication::setActiveWindow(&shown.window);
        // Opens the sheet with Ctrl+/, the other key besides F1.
        QTest::keyClick(&shell, Qt::Key_Slash, Qt::ControlModifier);
        ShortcutsSheet* sheet = openSheet(shell);
        ASSERT_TRUE(sheet) << c.lang;
        EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(named<QPushButton>(*sheet, "closeShortcuts")->text(), QString::fromUtf8(c.close));
        // It is enough that one label carries the group's heading; each language looks for a
        // different group.
        bool group = false;
        for (QLabel* l : sheet->findChildren<QLabel*>())
            group = group || l->text() == QString::fromUtf8(c.group);
        EXPECT_TRUE(group) << c.lang;
        // Whole inside the window, nothing cut off.
        sheet->adjustSize();
        EXPECT_LE(sheet->height(), shown.window.height()) << c.lang;
        EXPECT_LE(sheet->width(), shown.window.width()) << c.lang;
        save(withDialog(shown.window, *sheet), QStringLiteral("shortcuts-sheet-%1").arg(c.lang));
        // Closed before the next round, which puts up a window of its own.
        sheet->reject();
    }
}
