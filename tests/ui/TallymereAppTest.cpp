/*
 * Runs the app's window against a controller and checks which page it shows, when a page is kept
 * or replaced, and what a second start brings back. The first three tests use the fixture's fake
 * services; the last two use a sandbox dashboard whose data folder holds window.json. The page
 * follows the controller's phase, so a test awaits the controller's work before it looks at the
 * page. A restart has to follow one order: the first window goes, its controller is closed, and a
 * new one is made on the same folder.
 */
#include "ui/shell/TallymereApp.h"
#include "state/ControllerFakes.h"
#include "store/SnapshotJson.h"
#include "store/WindowMemory.h"
#include "support/ScopedLang.h"
#include "ui/Named.h"
#include "ui/SandboxDashboard.h"
#include "ui/setup/SetupScreen.h"
#include "ui/shell/Root.h"
#include "ui/shell/Shell.h"
#include "ui/shell/Sidebar.h"
#include "ui/shell/SidebarModel.h"
#include "ui/shell/StartingPage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>

namespace {
using AppFixture = ControllerFixture;

// Pending events are handled before the grab, so that posted layout and page changes are in the
// picture. A picture that can't be written fails the test.
void shoot(QWidget& w, const char* name) {
    QDir().mkpath(SCREENS_DIR);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QStringLiteral(SCREENS_DIR "/%1.png").arg(name)));
}

// Asked for anew on each use, as a language change puts another Root in the window and a kept
// pointer would be to the old one.
Root* rootOf(const TallymereApp& app) {
    return qobject_cast<Root*>(app.centralWidget());
}

// Null when the current page is of another type, which is what the checks on its result rely on.
template <class Page> Page* shown(const TallymereApp& app) {
    return qobject_cast<Page*>(rootOf(app)->currentWidget());
}

// For failure messages: a frame at 0,50 of 960 by 700 reads "0,50 960x700".
std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The window of one start on the dashboard's data folder, put together as the app's entry does it.
struct Started {
    // Declared before the window, so it is built first and destroyed last: the window is given it
    // and must not outlive it.
    WindowMemory memory;
    TallymereApp window;
    // The frame is set before the window is shown, and the dashboard starts last, with the window
    // already there to follow it.
    explicit Started(SandboxDashboard& d) : memory(d.files), window(*d.controller, memory) {
        window.placeAsRemembered();
        window.show();
        d.start();
    }
    // Holds only while the dashboard is the current page; on the starting or setup page there is
    // no Shell to refer to.
    Shell& shell() { return *shown<Shell>(window); }
    // The one visible button with that accessible name.
    QAbstractButton* button(const QString& name) {
        // Visibility is asked relative to the window, so buttons on hidden pages don't count. A
        // second match fails the test, but the search runs on.
        QAbstractButton* found = nullptr;
        for (QAbstractButton* b : shell().findChildren<QAbstractButton*>())
            if (b->accessibleName() == name && b->isVisibleTo(&window)) {
                EXPECT_EQ(found, nullptr) << name.toStdString();
                found = b;
            }
        // A fatal assertion can't be used in a function that returns a value; the exception ends
        // the test instead of handing back null.
        if (!found) throw std::logic_error("no button " + name.toStdString());
        return found;
    }
    bool listView() { return named<QWidget>(shell(), "appRows")->isVisibleTo(&window); }
    // The groups of the sidebar shown with their header only.
    std::set<AppStatus> collapsed() {
        // Headers and apps are rows of one flat model, so app rows have to be skipped.
        const auto& model = *qobject_cast<const SidebarModel*>(named<QListView>(shell(), "appList")->model());
        std::set<AppStatus> out;
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.row(i).header && !model.row(i).expanded) out.insert(model.row(i).status);
        return out;
    }
    // In the order of the rows, so the front is the topmost group.
    std::vector<AppStatus> groups() {
        const auto& model = *qobject_cast<const SidebarModel*>(named<QListView>(shell(), "appList")->model());
        std::vector<AppStatus> out;
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.row(i).header) out.push_back(model.row(i).status);
        return out;
    }
};

// The app closed and started again on the same folder, signed in with what the first start kept.
void startAgain(SandboxDashboard& d) {
    // The old controller is closed before the assignment, which builds the new one first and
    // destroys the old one after. A window on the old controller must be gone by then.
    await(d.controller->close());
    releaseClosedClients();
    d.controller = std::make_unique<DashboardController>(wireServices(testWiring(d.files)));
}
} // namespace

// Without a client the start ends at the setup screen; with a cached snapshot, in the second
// fixture, it ends at the dashboard.
TEST(TallymereApp, ShowsTheScreenOfEachPhase) {
    AppFixture f;
    f.auth->client = false;
    auto& controller = f.make();
    TallymereApp app(controller);
    app.show();
    EXPECT_EQ(app.windowTitle(), "Tallymere");
    ASSERT_TRUE(shown<StartingPage>(app));
    shoot(app, "starting");

    await(controller.start());
    ASSERT_TRUE(shown<SetupScreen>(app));
    shoot(app, "setup-first-start");

    AppFixture g;
    g.cache(snapshotAt(1));
    auto& ready = g.make();
    TallymereApp readyApp(ready);
    readyApp.show();
    await(ready.start());
    ASSERT_TRUE(shown<Shell>(readyApp));
    shoot(readyApp, "shell-cached-empty");
}

TEST(TallymereApp, TheDashboardIsBuiltWhileStartingAndShownWhenTheFiguresArrive) {
    struct Case {
        const char* name;
        bool client;
        Phase phase;
    };
    // Both cases have cached figures, so only the client decides the phase.
    for (const Case& k :
         {Case{"cached figures", true, Phase::ready}, Case{"first run", false, Phase::needsClient}}) {
        AppFixture f;
        f.auth->client = k.client;
        f.cache(snapshotAt(1));
        auto& controller = f.make();
        TallymereApp app(controller);
        // A QPointer turns null when the shell is deleted, so it can still be asked about after
        // the start.
        const QPointer<Shell> ahead = rootOf(app)->findChild<Shell*>();
        ASSERT_TRUE(ahead) << k.name;
        EXPECT_FALSE(ahead->isVisibleTo(rootOf(app))) << k.name;
        await(controller.start());
        ASSERT_EQ(controller.state().phase, k.phase) << k.name;
        if (k.phase == Phase::ready) {
            EXPECT_EQ(shown<Shell>(app), ahead.data()) << k.name; // not a second one
        } else {
            ASSERT_TRUE(shown<SetupScreen>(app)) << k.name;
            // A widget deleted later lives until events are handled, so the shell may be gone
            // already or merely out of the stack. Both pass, and the null check comes first.
            EXPECT_TRUE(ahead.isNull() || rootOf(app)->indexOf(ahead) < 0) << k.name; // on its way out
        }
    }
}

TEST(TallymereApp, PagesAreKeptUntilThePhaseChangesAndRebuiltOnALanguageChange) {
    ScopedLang lang(L10n::lang());
    AppFixture f;
    auto& controller = f.make();
    TallymereApp app(controller);
    await(controller.start());
    Root* root = rootOf(app);
    QWidget* shell = root->currentWidget();
    ASSERT_TRUE(qobject_cast<Shell*>(shell));

    // A refresh that changes neither phase nor language must keep the very same widgets, hence the
    // comparison of pointers.
    await(controller.refresh());
    EXPECT_EQ(rootOf(app), root);
    EXPECT_EQ(root->currentWidget(), shell);

    // The refresh reads the settings again; a new language rebuilds every screen in it.
    f.put("settings.json", R"({"language":"tr"})");
    lang.set(AppLang::tr);
    await(controller.refresh());
    // The old root is only compared here, not used, as it may have been deleted.
    ASSERT_NE(rootOf(app), root);
    auto* turkish = shown<Shell>(app);
    ASSERT_TRUE(turkish);
    EXPECT_EQ(named<QLabel>(*turkish, "pageTitle")->text(), "Genel bakış");
    // Qt's own buttons and dialogs follow.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "İptal");

    // Going back shows that Qt's Turkish texts are taken out again and don't outlast the change.
    f.put("settings.json", R"({"language":"en"})");
    lang.set(AppLang::en);
    await(controller.refresh());
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "Cancel");
}

TEST(TallymereApp, TheNextStartShowsTheWindowAsItWasLeft) {
    const ScopedLang restore(L10n::lang());
    struct Case {
        const char* name;
        QRect normal;
        bool maximize;
        const char* period;
        bool list;
    };
    // The offscreen screen is 800 × 800, narrower than the window can be: a frame it keeps starts at 0.
    const Case cases[] = {
        {"as left", QRect(0, 50, 960, 700), false, "7 days", true},
        {"maximised", QRect(0, 90, 960, 650), true, "90 days", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxDashboard dashboard(12, R"({"language":"en"})");
        std::set<AppStatus> collapsed;
        {
            // The block ends the first window and its memory before startAgain replaces the
            // controller they ran on.
            Started first(dashboard);
            // Dragged and resized by its frame, then maximised.
            first.window.resize(c.normal.size());
            first.window.move(c.normal.topLeft());
            // Maximised last, so that the frame set above is the normal one to be remembered: 0,90
            // 960x650 in the second case, not the size of the screen.
            if (c.maximize) first.window.setWindowState(Qt::WindowMaximized);
            first.button(QString::fromUtf8(c.period))->click();
            if (c.list) first.button("List")->click();
            // One group opened or closed by its header, the way a click on it does.
            const std::vector<AppStatus> groups = first.groups();
            ASSERT_FALSE(groups.empty());
            named<Sidebar>(first.shell(), "sidebar")->toggle(groups.front());
            collapsed = first.collapsed();
            // If the toggled set equalled the default, the comparison after the restart would pass
            // with nothing restored.
            ASSERT_NE(collapsed, SavedWindow{}.collapsed);
            // Frame changes may reach the memory only after events are handled, so the test waits
            // for them before the window goes.
            ASSERT_TRUE(waitUntil([&] {
                return first.memory.saved().geometry == c.normal && first.window.isMaximized() == c.maximize;
            }));
        }
        EXPECT_TRUE(SavedWindow::parse(dashboard.files.readNow("window.json")));

        startAgain(dashboard);
        Started second(dashboard);
        EXPECT_EQ(second.window.isMaximized(), c.maximize);
        // Brought back from maximised, it takes the frame it had before.
        if (c.maximize) second.window.setWindowState(Qt::WindowNoState);
        EXPECT_TRUE(waitUntil([&] { return QRect(second.window.pos(), second.window.size()) == c.normal; }))
            << text(QRect(second.window.pos(), second.window.size()));
        EXPECT_TRUE(second.button(QString::fromUtf8(c.period))->isChecked());
        EXPECT_EQ(second.listView(), c.list);
        EXPECT_EQ(second.collapsed(), collapsed);
    }
}

TEST(TallymereApp, ADamagedWindowFileIsKeptAsideAndTheWindowStartsAsOnAFirstRun) {
    const ScopedLang restore(L10n::lang());
    SandboxDashboard dashboard(12, R"({"language":"en"})");
    // The width of -1 makes the whole file invalid. Its period of 90 is fine by itself, yet must
    // not be taken either: the button for 28 days is the one checked below.
    const std::string damaged = R"({"geometry":{"x":0,"y":0,"width":-1,"height":600},"period":90})";
    dashboard.files.writeNow("window.json", damaged);
    Started start(dashboard);
    EXPECT_EQ(start.window.size(), QSize(1280, 820));
    EXPECT_FALSE(start.window.isMaximized());
    EXPECT_TRUE(start.button("28 days")->isChecked());
    EXPECT_FALSE(start.listView());
    // The sidebar has headers just for the groups it shows, so the default set is cut down to
    // those before comparing.
    std::set<AppStatus> firstRun;
    for (AppStatus s : start.groups())
        if (SavedWindow{}.collapsed.contains(s)) firstRun.insert(s);
    EXPECT_EQ(start.collapsed(), firstRun);
    EXPECT_EQ(dashboard.files.readNow("window.json.damaged"), damaged);
}
