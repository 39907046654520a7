/*
 * Drives the appearance from its two sources, the desktop's report and the user's setting, and
 * checks which one the theme ends up with. The theme is shared by the whole test program, so each
 * test starts with a guard that puts the default back. The first two tests also compare the
 * window's central widget before and after, since a change of look replaces the screens and a
 * repeated report must not. The last one saves pictures of three light screens in each language.
 */
#include "store/WindowMemory.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/StateController.h"
#include "ui/app/AppPage.h"
#include "ui/theme/Theme.h"

#include <QTabWidget>

// The light look and the desktop's choice on the real window over the sandbox.
namespace {
// The tests after this one see the dark look again.
struct DarkAfterwards {
    // The guard is declared first in each test and so destroyed last, after the window is gone.
    ~DarkAfterwards() {
        Theme::use({});
        Theme::apply(*qApp);
    }
};
} // namespace

TEST(Look, TheWindowFollowsTheDesktopUnlessTheSettingsChoose) {
    const DarkAfterwards restore;
    Shown s(R"({"language":"en"})", 3);
    QWidget* before = s.window.centralWidget();
    s.window.setSystemAppearance({Theme::Scheme::light, false});
    EXPECT_EQ(Theme::look().scheme, Theme::Scheme::light);
    EXPECT_NE(s.window.centralWidget(), before) << "the screens were not built again in the new look";
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::background);

    await(s.dashboard.controller->setAppearance("dark"));
    EXPECT_EQ(Theme::look().scheme, Theme::Scheme::dark);
    // The scheme and the contrast are decided separately: the setting keeps the scheme dark, while
    // the raised contrast is taken from the desktop.
    s.window.setSystemAppearance({Theme::Scheme::light, true});
    EXPECT_EQ(Theme::look(), (Theme::Look{Theme::Scheme::dark, true})); // the contrast is the desktop's still

    // Going back to "system" brings out the light scheme that the desktop reported while the
    // setting overruled it, so that report must have been remembered.
    await(s.dashboard.controller->setAppearance("system"));
    EXPECT_EQ(Theme::look(), (Theme::Look{Theme::Scheme::light, true}));
    s.window.setSystemAppearance({std::nullopt, false});
    EXPECT_EQ(Theme::look(), Theme::Look{}); // no preference: dark
}

TEST(Look, TheFirstScreensAreBuiltInTheDesktopsLook) {
    const DarkAfterwards restore;
    StateController controller;
    WindowMemory memory;
    TallymereApp window(controller, memory, {Theme::Scheme::light, false});
    EXPECT_EQ(Theme::look().scheme, Theme::Scheme::light);
    QWidget* built = window.centralWidget();
    // Repeats the look the window was constructed with; since nothing changes, the same screens
    // have to stay.
    window.setSystemAppearance({Theme::Scheme::light, false});
    EXPECT_EQ(window.centralWidget(), built) << "built twice at start";
}

TEST(Look, LightScreensInBothLanguages) {
    const DarkAfterwards restore;
    for (const char* lang : {"en", "tr"}) {
        Shown s(std::string(R"({"buckets":["pubsite_prod_111"],"appearance":"light","language":")") + lang +
                    R"("})",
                8);
        ASSERT_EQ(Theme::look().scheme, Theme::Scheme::light);
        // The images have to settle before the window is grabbed, or the picture could show icons
        // that are still loading.
        settleImages();
        save(s.window.grab(), QStringLiteral("light-overview-%1").arg(lang));
        const Snapshot& snapshot = *s.dashboard.controller->state().snapshot;
        s.shell().open(snapshot.apps[0].app.packageName);
        AppPage* page = named<AppPage>(s.shell(), "appPage");
        page->tabs()->setCurrentIndex(AppPage::stability);
        settleImages();
        save(s.window.grab(), QStringLiteral("light-app-%1").arg(lang));
        s.shell().openSettings();
        settleImages();
        save(s.window.grab(), QStringLiteral("light-settings-%1").arg(lang));
    }
}
