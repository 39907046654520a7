/*
 * Starts the whole app against the sandbox, drives it through its buttons and fields, and saves
 * pictures of the window while checking what they show. The app tests build a Shown, whose
 * constructor writes the settings, runs the optional preparation, shows the window and waits for
 * the first refresh, so the shell is filled when the test body goes on. After a change,
 * settleImages() runs the event loop so that layout, icons and messages can catch up before the
 * next picture. The artwork test needs no app and paints straight onto a pixmap.
 */
#include "ui/FileDialogs.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/artwork/Artwork.h"
#include "ui/artwork/PlatformBadge.h"
#include "ui/overview/AppTable.h"
#include "ui/overview/OverviewPage.h"
#include "ui/settings/SettingsPage.h"
#include "ui/shell/ErrorsDialog.h"
#include "ui/shell/Root.h"
#include "ui/shell/Shell.h"
#include "ui/shell/TallymereApp.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Written without the outer braces, so a test can add its language: with "en" the settings become
// {"buckets":[...],"language":"en"}.
constexpr auto kBuckets = R"("buckets":["pubsite_prod_111","pubsite_prod_222"])";
} // namespace

TEST(Screens, OverviewInBothViewsAndLanguages) {
    for (const char* lang : {"en", "tr"}) {
        // Each language gets its own sandbox and window. The 12 is the number of apps asked of the
        // sandbox, and the table must list them all.
        Shown s(std::string("{") + kBuckets + R"(,"language":")" + lang + R"("})", 12,
                UpdateInfo{"1.3.0", "https://example.invalid/Tallymere-1.3.0.exe"});
        Shell& shell = s.shell();
        ASSERT_TRUE(named<QWidget>(shell, "frame")->isVisibleTo(&shell));
        OverviewPage* overview = findNamed<OverviewPage>(shell, "overview");
        ASSERT_TRUE(overview);
        AppTable* table = named<AppTable>(*overview, "appTable");
        EXPECT_EQ(table->shown().size(), 12u);
        save(s.window.grab(), QStringLiteral("overview-cards-%1").arg(lang));

        table->setCardsView(false);
        settleImages();
        save(s.window.grab(), QStringLiteral("overview-table-%1").arg(lang));

        // Scrolled down to the table's end, the unlinked AdMob earnings and the footnote.
        overview->verticalScrollBar()->setValue(overview->verticalScrollBar()->maximum());
        settleImages();
        save(s.window.grab(), QStringLiteral("overview-table-end-%1").arg(lang));
    }
}

TEST(Screens, EmptySnapshotAndInstallSetUp) {
    // No apps and no buckets: the table stays empty and the install set-up card shows.
    Shown s(R"({"language":"en"})", 0);
    Shell& shell = s.shell();
    ASSERT_TRUE(named<QWidget>(shell, "frame")->isVisibleTo(&shell));
    OverviewPage* overview = findNamed<OverviewPage>(shell, "overview");
    ASSERT_TRUE(overview);
    EXPECT_TRUE(named<AppTable>(*overview, "appTable")->shown().empty());
    EXPECT_TRUE(findNamed<QWidget>(*overview, "installsSetupCard"));
    save(s.window.grab(), QStringLiteral("overview-empty-en"));
}

namespace {
// Every text of the errors dialog, in order.
QStringList dialogTexts(const ErrorsDialog& dialog) {
    QStringList out;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        out << l->text();
    return out;
}
} // namespace

TEST(Screens, ErrorsDialogRewordedAfterALanguageSwitch) {
    // Two sources refuse during a refresh in Turkish; the user then switches to English.
    std::string first, second;
    // The lambda runs inside the constructor, before the first refresh, and fills first and second
    // by reference, so both have to be declared ahead of s. Each fault covers one source of one
    // app: the reviews of the first, the error issues of the second.
    Shown s(std::string("{") + kBuckets + R"(,"language":"tr"})", 12, std::nullopt, [&](SandboxDashboard& d) {
        Sandbox& sandbox = d.sandbox;
        first = sandbox.catalog().apps()[0].displayName;
        second = sandbox.catalog().apps()[1].displayName;
        sandbox.faults().add({.pathPrefix = "/androidpublisher/v3/applications/" +
                                            sandbox.catalog().apps()[0].packageName + "/reviews",
                              .status = 403,
                              .times = -1});
        sandbox.faults().add(
            {.pathPrefix = "/v1beta1/apps/" + sandbox.catalog().apps()[1].packageName + "/errorIssues:search",
             .status = 403,
             .times = -1});
    });
    // Clicks the button and returns the dialog found under the window, or null if there is none.
    // The check inside is an EXPECT because gtest's ASSERT needs a function returning void; the
    // callers assert the pointer instead.
    const auto openDialog = [&s] {
        QToolButton* errors = named<QToolButton>(s.shell(), "errorsButton");
        EXPECT_TRUE(errors->isVisible());
        errors->click();
        return s.window.findChild<ErrorsDialog*>();
    };
    ErrorsDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    QStringList texts = dialogTexts(*dialog);
    EXPECT_TRUE(texts.contains(QString::fromStdString("Yorumlar · " + first)))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromStdString("Hatalar · " + second)))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.filter("Yetki yok").size() == 2) << texts.join('|').toStdString();
    save(withDialog(s.window, *dialog), QStringLiteral("errors-dialog-tr"));
    dialog->close();
    // close() does not destroy the dialog at once, and findChild() in the next openDialog() could
    // then return this Turkish one.
    delete dialog;

    await(s.dashboard.controller->setLanguage("en"));
    settleImages();
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    texts = dialogTexts(*dialog);
    // filter() matches parts of a text, so a heading such as "Yorumlar · " with an app's name
    // counts too; a sum of zero means none of the three Turkish words is left.
    EXPECT_EQ(texts.filter("Yorumlar").size() + texts.filter("Hatalar").size() + texts.filter("Yetki").size(),
              0)
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromStdString("Reviews · " + first)))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromStdString("Errors · " + second)))
        << texts.join('|').toStdString();
    EXPECT_EQ(texts.filter("No permission: your account can't access this data").size(), 2)
        << texts.join('|').toStdString();
    save(withDialog(s.window, *dialog), QStringLiteral("errors-dialog-en"));
    dialog->close();
}

TEST(Screens, DashboardWithAMessage) {
    Shown s(std::string("{") + kBuckets + R"(,"language":"en"})");
    // The settings cannot be saved, so marking an app fails in the background.
    ASSERT_TRUE(QDir(s.dashboard.files.dir()).mkdir("settings.json.tmp"));
    DashboardController& c = *s.dashboard.controller;
    // Not awaited: the failure comes back as the shell's banner, so the wait below is for its text
    // to be non-empty.
    c.runInBackground(c.setStatusOverride(c.state().snapshot->apps[0].app.packageName, AppStatus::rejected));
    ASSERT_TRUE(waitUntil([&s] { return !s.shell().bannerText().isEmpty(); }));
    settleImages();
    save(s.window.grab(), QStringLiteral("dashboard-message-en"));
}

TEST(Screens, SidebarSearchAndAppPage) {
    Shown s(std::string("{") + kBuckets + R"(,"language":"en"})");
    Shell& shell = s.shell();
    named<QLineEdit>(shell, "appSearch")->setText("a");
    shell.open(s.dashboard.controller->state().snapshot->apps[0].app.packageName);
    settleImages();
    // findNamed() carries out pending deletions first, so an overview that the app page has
    // replaced does not count as still there.
    EXPECT_FALSE(findNamed<OverviewPage>(shell, "overview"));
    save(s.window.grab(), QStringLiteral("shell-search-open-app-en"));
}

TEST(Screens, SettingsPageWithErrorsAndTheExportMessage) {
    for (const char* lang : {"en", "tr"}) {
        Shown s(std::string("{") + kBuckets + R"(,"language":")" + lang + R"("})");
        Shell& shell = s.shell();
        named<QToolButton>(shell, "settingsButton")->click();
        SettingsPage* page = named<SettingsPage>(shell, "settingsPage");
        QScrollBar* scroll = page->findChild<QScrollArea*>()->verticalScrollBar();
        settleImages();
        save(s.window.grab(), QStringLiteral("settings-%1").arg(lang));
        // The maximum depends on the laid-out height, so it is read after the event loop has run.
        scroll->setValue(scroll->maximum());
        settleImages();
        save(s.window.grab(), QStringLiteral("settings-end-%1").arg(lang));

        // A refused address, and the App Store form sent without its fields.
        named<QLineEdit>(*page, "bucketInput")->setText("gs://my-bucket/stats/installs/");
        named<QPushButton>(*page, "addBucket")->click();
        named<QPushButton>(*page, "connectAppStore")->click();
        // Brings the editor into view with 16 pixels left above its parent: a parent at y 500 puts
        // the bar at 484. The scroll bar keeps a value outside its range at the nearest end.
        scroll->setValue(named<QWidget>(*page, "bucketEditor")->parentWidget()->y() - 16);
        settleImages();
        EXPECT_TRUE(named<QLabel>(*page, "bucketError")->isVisible());
        save(s.window.grab(), QStringLiteral("bucket-editor-error-%1").arg(lang));

        named<QPushButton>(*page, "backButton")->click();
        // Takes this round's export and is deleted with the file in it when the round ends.
        QTemporaryDir folder;
        named<QToolButton>(shell, "exportButton")->click();
        choose(fileDialog(s.window, "exportDialog"), folder.filePath("tallymere-apps.csv"));
        settleImages();
        EXPECT_TRUE(named<QLabel>(shell, "footMessage")->isVisible());
        save(s.window.grab(), QStringLiteral("export-message-%1").arg(lang));
    }
}

TEST(Screens, Artwork) {
    // The store marks stay inside their 24-unit box, so the badge can scale them.
    for (const QPainterPath& mark : {Artwork::androidRobot(), Artwork::appleLogo()}) {
        EXPECT_FALSE(mark.isEmpty());
        EXPECT_TRUE(QRectF(0, 0, 24, 24).contains(mark.boundingRect()));
    }
    QPixmap picture(440, 140);
    picture.fill(Theme::background);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(10, 10, Artwork::logo(96));
    // save() and restore() keep one mark's shift and scale from adding to the next. At scale 4 the
    // 24-unit box is 96 pixels wide, so this mark stays within x 130 to 226, clear of the next one
    // at 240.
    p.save();
    p.translate(130, 10);
    p.scale(4, 4);
    p.fillPath(Artwork::androidRobot(), Theme::green);
    p.restore();
    p.save();
    p.translate(240, 10);
    p.scale(4, 4);
    p.fillPath(Artwork::appleLogo(), Theme::text);
    p.restore();
    PlatformBadge::paint(p, QRectF(350, 40, PlatformBadge::kSize, PlatformBadge::kSize),
                         StorePlatform::android);
    PlatformBadge::paint(p, QRectF(380, 40, PlatformBadge::kSize, PlatformBadge::kSize), StorePlatform::ios);
    // The badge again at 54 pixels, to picture its scaling; it reaches x 404 and y 124, inside the
    // 440 by 140 picture.
    PlatformBadge::paint(p, QRectF(350, 70, 54, 54), StorePlatform::android);
    p.end();
    save(picture, QStringLiteral("artwork"));
}
