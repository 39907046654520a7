/*
 * Drives the real window through a controller built on fakes and checks which page its Root shows.
 * A test first prepares the fixture (client or not, cached snapshot, settings), makes the
 * controller and window, then awaits start or refresh and looks at the current page. The page is
 * thus judged only after the state change has gone through the window. Object identity matters as
 * much as type here, since several checks ask whether a page was kept or built again.
 */
#include "ui/shell/TallymereApp.h"
#include "state/ControllerFakes.h"
#include "store/SnapshotJson.h"
#include "support/ScopedLang.h"
#include "ui/Named.h"
#include "ui/setup/SetupScreen.h"
#include "ui/shell/Root.h"
#include "ui/shell/Shell.h"
#include "ui/shell/StartingPage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
using AppFixture = ControllerFixture;

// Pending events run first, so the picture has the layout and contents of the latest state.
void shoot(QWidget& w, const char* name) {
    QDir().mkpath(SCREENS_DIR);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QStringLiteral(SCREENS_DIR "/%1.png").arg(name)));
}

// Asks for the central widget each time, because a language change replaces the Root and a pointer
// kept from before would miss the new one.
Root* rootOf(const TallymereApp& app) {
    return qobject_cast<Root*>(app.centralWidget());
}

// Gives null when the current page is of another type, so the cast itself is the check.
template <class Page> Page* shown(const TallymereApp& app) {
    return qobject_cast<Page*>(rootOf(app)->currentWidget());
}
} // namespace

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

    // A second fixture, because this start needs a cached snapshot, which leads to the Shell and
    // not to the setup.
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
    for (const Case& k :
         {Case{"cached figures", true, Phase::ready}, Case{"first run", false, Phase::needsClient}}) {
        AppFixture f;
        f.auth->client = k.client;
        f.cache(snapshotAt(1));
        auto& controller = f.make();
        TallymereApp app(controller);
        // QPointer turns null when the Shell is deleted, which the first-run case needs in its
        // last check.
        const QPointer<Shell> ahead = rootOf(app)->findChild<Shell*>();
        ASSERT_TRUE(ahead) << k.name;
        // The window is not shown here, so visibility is asked relative to the Root.
        EXPECT_FALSE(ahead->isVisibleTo(rootOf(app))) << k.name;
        await(controller.start());
        ASSERT_EQ(controller.state().phase, k.phase) << k.name;
        if (k.phase == Phase::ready) {
            EXPECT_EQ(shown<Shell>(app), ahead.data()) << k.name; // not a second one
        } else {
            ASSERT_TRUE(shown<SetupScreen>(app)) << k.name;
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

    await(controller.refresh());
    EXPECT_EQ(rootOf(app), root);
    EXPECT_EQ(root->currentWidget(), shell);

    // The refresh reads the settings again; a new language rebuilds every screen in it.
    f.put("settings.json", R"({"language":"tr"})");
    lang.set(AppLang::tr);
    await(controller.refresh());
    // The old pointer is only compared, as the Root behind it may be gone by now.
    ASSERT_NE(rootOf(app), root);
    auto* turkish = shown<Shell>(app);
    ASSERT_TRUE(turkish);
    EXPECT_EQ(named<QLabel>(*turkish, "pageTitle")->text(), "Genel bakış");
    // Qt's own buttons and dialogs follow.
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "İptal");

    // Going back proves that Qt's texts return to English after Turkish was in use.
    f.put("settings.json", R"({"language":"en"})");
    lang.set(AppLang::en);
    await(controller.refresh());
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), "Cancel");
}
