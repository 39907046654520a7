/*
 * Drives the setup screen through its widgets and checks what the user would see: the step pages,
 * the footer, the rail, the clipboard, the opened addresses and the sign-in phases. A ScopedLang
 * comes first, because the texts are compared in a fixed language; then a Wizard puts up a screen
 * in a given phase. From there a test either clicks widgets by object name or sets a partial
 * state, and looks the widgets up to see how the screen answered. The last two tests go through
 * all the steps, one saving pictures and one checking names for screen readers.
 */
#include "ui/setup/SetupScreen.h"

#include "support/ScopedLang.h"
#include "ui/Named.h"
#include "ui/StateController.h"
#include "ui/UrlRecorder.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The state is declared before the screen, so it is built first and destroyed last; the screen
// works on its controller for its whole life.
struct Wizard {
    StateController state;
    SetupScreen screen;
    // The comma expression sets the phase before the screen's constructor receives the controller,
    // so the screen starts in that phase instead of switching to it. needsClient opens on page 0,
    // needsSignIn on page 5.
    explicit Wizard(Phase phase) : screen((state.set({.phase = phase}), state.controller)) {
        Theme::apply(*qApp);
        screen.resize(1280, 820);
        screen.show();
    }
    // Joins the step text and the forward button's label, so one comparison covers both; a hidden
    // button reads as "-", giving "Step 4 of 5 | -". isVisible() is true only inside a shown
    // window, which is why the constructor calls show().
    std::string footer() {
        return named<QLabel>(screen, "setupStepText")->text().toStdString() + " | " +
               (named<QPushButton>(screen, "setupForward")->isVisible()
                    ? named<QPushButton>(screen, "setupForward")->text().toStdString()
                    : std::string("-"));
    }
    // Null when the screen has no such page, so a test can use the result as its check. The
    // temporary string lives until the call returns, which keeps c_str() valid.
    QWidget* page(int n) { return findNamed<QWidget>(screen, ("setupPage" + std::to_string(n)).c_str()); }
    void click(const char* name) { named<QAbstractButton>(screen, name)->click(); }
    void shoot(const QString& name) {
        QTest::qWait(300); // the page's fade-in
        QApplication::processEvents();
        // Saving a pixmap does not create folders, so the directory must exist first; mkpath also
        // succeeds when it is already there.
        QDir().mkpath(SCREENS_DIR);
        EXPECT_TRUE(screen.grab().save(QStringLiteral(SCREENS_DIR "/%1.png").arg(name)));
    }
};
} // namespace

TEST(SetupScreen, WalksTheStepsWithTheFooterAndTheRail) {
    const ScopedLang lang(AppLang::en);
    Wizard w(Phase::needsClient);
    EXPECT_TRUE(w.page(0));
    EXPECT_EQ(w.footer(), "Step 0 of 5 | Let's start");
    EXPECT_FALSE(named<QPushButton>(w.screen, "setupBack")->isVisible());
    // focusWidget() of a window names the child that would have the focus once the window is
    // active, so this holds even where the platform never activates it.
    EXPECT_EQ(w.screen.focusWidget(), named<QPushButton>(w.screen, "setupForward"));

    // Indexed by step: entry 0 only fills the place of the first page, checked above, and the last
    // entry has "-" because step 4 hides the forward button.
    const char* footers[] = {"", "Step 1 of 5 | Next", "Step 2 of 5 | Next", "Step 3 of 5 | Next",
                             "Step 4 of 5 | -"};
    for (int step = 1; step <= 4; ++step) {
        w.click("setupForward");
        ASSERT_TRUE(w.page(step)) << step;
        EXPECT_EQ(w.footer(), footers[step]);
        EXPECT_TRUE(named<QPushButton>(w.screen, "setupBack")->isVisible());
    }
    // The sign-in entry never leads anywhere; the others do.
    w.click("railStep5");
    EXPECT_TRUE(w.page(4));
    w.click("railStep2");
    ASSERT_TRUE(w.page(2));

    // Ticks outlive a visit to another page.
    named<QCheckBox>(w.screen, "apiTick1")->click();
    // Back goes from page 2 to page 1 and forward returns. The untouched apiTick0 shows that ticks
    // are kept one by one, not as a single flag.
    w.click("setupBack");
    w.click("setupForward");
    EXPECT_TRUE(named<QCheckBox>(w.screen, "apiTick1")->isChecked());
    EXPECT_FALSE(named<QCheckBox>(w.screen, "apiTick0")->isChecked());
}

TEST(SetupScreen, ACopiedValueReachesTheClipboardAndIsConfirmed) {
    const ScopedLang lang(AppLang::en);
    Wizard w(Phase::needsClient);
    w.click("railStep1");
    // The copy buttons are found by their English tooltip. Each click replaces the clipboard's
    // text, so the checks below see the value of the last button clicked.
    for (QAbstractButton* b : w.page(1)->findChildren<QAbstractButton*>())
        if (b->toolTip() == "Copy") b->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "Tallymere");
    auto* confirmation = named<QLabel>(w.screen, "footMessage");
    EXPECT_TRUE(confirmation->isVisible());
    EXPECT_EQ(confirmation->text(), "Copied: Tallymere");
}

TEST(SetupScreen, ConsoleButtonsOpenTheirPages) {
    const ScopedLang lang(AppLang::en);
    // Collects the addresses the screen asks to open, in order, so the test can compare them.
    UrlRecorder browser;
    Wizard w(Phase::needsClient);
    const struct {
        int step;
        const char* button;
        const char* path;
    } cases[] = {
        {1, "firstAction", "/projectcreate"},
        {2, "firstAction", "/apis/library/admob.googleapis.com"},
        {2, "openApi1", "/apis/library/androidpublisher.googleapis.com"},
        {2, "openApi2", "/apis/library/playdeveloperreporting.googleapis.com"},
        {2, "openApi3", "/apis/library/storage.googleapis.com"},
        {3, "firstAction", "/auth/overview"},
        {3, "audiencePage", "/auth/audience"},
        {4, "openCreateClient", "/auth/clients/create"},
    };
    for (const auto& c : cases) {
        w.click(("railStep" + std::to_string(c.step)).c_str());
        // Emptied before each click, so a size of exactly 1 belongs to this button alone.
        browser.opened.clear();
        // Searched within the step's page, because steps 1, 2 and 3 each have a button named
        // firstAction.
        named<QPushButton>(*w.page(c.step), c.button)->click();
        ASSERT_EQ(browser.opened.size(), 1u) << c.path;
        EXPECT_EQ(browser.opened[0].toString().toStdString(),
                  std::string("https://console.cloud.google.com") + c.path);
    }
}

TEST(SetupScreen, SignInPageFollowsThePhase) {
    const ScopedLang lang(AppLang::en);
    Wizard w(Phase::needsSignIn);
    ASSERT_TRUE(w.page(5));
    EXPECT_FALSE(named<QWidget>(w.screen, "setupFooter")->isVisible());
    EXPECT_FALSE(named<QAbstractButton>(w.screen, "railStep1")->isEnabled());
    auto* signIn = named<QPushButton>(w.screen, "signInButton");
    EXPECT_TRUE(signIn->isEnabled());
    EXPECT_EQ(signIn->text(), "Sign in with Google");
    EXPECT_EQ(w.screen.focusWidget(), signIn);

    w.state.set({.phase = Phase::signingIn});
    // Looked up again after the phase change, so the test holds whether the screen updates its
    // button or builds a new one.
    signIn = named<QPushButton>(w.screen, "signInButton");
    EXPECT_FALSE(signIn->isEnabled());
    // Only asks that the text is contained, so the label may carry something more around it.
    EXPECT_NE(signIn->text().indexOf("Waiting for the browser…"), -1);
    EXPECT_TRUE(named<QPushButton>(w.screen, "useAnotherClient")->isEnabled());
    EXPECT_TRUE(named<QPushButton>(w.screen, "cancelSignIn")->isVisible());

    w.state.set({.phase = Phase::needsClient, .message = "This is a \"Web application\" client."});
    ASSERT_TRUE(w.page(0)) << "a wizard made in the sign-in phase goes back to its first page";
    EXPECT_EQ(named<QLabel>(w.screen, "setupError")->text(), "This is a \"Web application\" client.");
    // A state change names only the fields it touches, so removing the message takes a flag of its
    // own. Afterwards the label must be gone, not just empty.
    w.state.set({.clearMessage = true});
    EXPECT_FALSE(findNamed<QLabel>(w.screen, "setupError"));
}

// Saves seven pictures per language, fourteen in all: steps 0 to 4, the sign-in page, and the
// sign-in page while it waits. For example, step 2 in English becomes setup-en-step2.png.
TEST(SetupScreen, ScreenshotsOfEveryStepInBothLanguages) {
    for (AppLang language : {AppLang::tr, AppLang::en}) {
        const ScopedLang lang(language);
        const QString code = language == AppLang::tr ? "tr" : "en";
        Wizard w(Phase::needsClient);
        for (int step = 0; step <= 4; ++step) {
            w.click(("railStep" + std::to_string(step)).c_str());
            if (step == 2) named<QCheckBox>(w.screen, "apiTick0")->click();
            if (step == 4)
                w.state.set(
                    {.message = language == AppLang::tr ? "Dosya JSON değil." : "The file is not JSON."});
            w.shoot(QStringLiteral("setup-%1-step%2").arg(code).arg(step));
        }
        // Drops the message set on step 4, so that it does not carry over into the sign-in
        // pictures.
        w.state.set({.phase = Phase::needsSignIn, .clearMessage = true});
        w.shoot(QStringLiteral("setup-%1-step5").arg(code));
        w.state.set({.phase = Phase::signingIn});
        w.shoot(QStringLiteral("setup-%1-step5-waiting").arg(code));
    }
}

TEST(SetupScreen, AScreenReaderHearsANameForEveryControlAndTabReachesIt) {
    const ScopedLang lang(AppLang::tr);
    Wizard w(Phase::needsClient);
    for (int step = 0; step <= 5; ++step) {
        // Step 5 is reached through the phase, because its rail entry leads nowhere while a client
        // is still needed.
        if (step == 5)
            w.state.set({.phase = Phase::signingIn});
        else
            w.click(("railStep" + std::to_string(step)).c_str());
        QApplication::processEvents();
        for (QWidget* control : w.screen.findChildren<QWidget*>()) {
            // Looks only at buttons that are visible on the current page and can take the focus in
            // some way; the rest are skipped.
            if (!control->isVisibleTo(&w.screen) || control->focusPolicy() == Qt::NoFocus ||
                !qobject_cast<QAbstractButton*>(control))
                continue;
            // Qt owns the returned interface, so it must not be deleted here.
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
            ASSERT_TRUE(a);
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
                << "step " << step << ": " << control->objectName().toStdString();
            // Tests the Tab bit: ClickFocus (2) & TabFocus (1) is 0 and fails, while StrongFocus
            // (11) contains the bit and passes.
            EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << control->objectName().toStdString();
        }
    }
}
