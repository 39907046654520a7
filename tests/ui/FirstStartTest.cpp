/*
 * Takes the whole app through a first start against a local sandbox: client file, sign-in,
 * dashboard, settings, change of language, exports and sign-out. The fixture sets up the sandbox,
 * a fresh data folder, a browser, the controller and the window, and takes them down in a fixed
 * order. The test is one long path, and each step needs the state left by the one before it. It
 * presses the real buttons and then waits until the controller's state or a widget shows the
 * result, since much of the work goes on after the click.
 */
#include "sandbox/AppStoreService.h"
#include "sandbox/Sandbox.h"
#include "state/DashboardController.h"
#include "support/Browser.h"
#include "support/ControllerServices.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"
#include "ui/FileDialogs.h"
#include "ui/Named.h"
#include "ui/setup/SetupScreen.h"
#include "ui/shell/Shell.h"
#include "ui/shell/TallymereApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A fresh data folder that only points at the sandbox, and the whole app on it.
struct FirstStart {
    // The order of the members matters. The sandbox is destroyed last, and the data folder must
    // exist before the files object is given its path.
    Sandbox sandbox{Sandbox::Options{.apps = 6, .autoApprove = true}};
    QTemporaryDir data, downloads;
    LocalFiles files{data.path()};
    Browser browser;
    std::unique_ptr<DashboardController> controller;
    std::unique_ptr<TallymereApp> window;

    // The sandbox is started before its endpoints are written, and they are written before the
    // controller's services are wired to that folder. The window is on show before start is
    // awaited, so it goes through the first change of phase as well.
    FirstStart() {
        sandbox.start();
        files.writeNow("endpoints.json", sandbox.endpointsJson());
        controller = std::make_unique<DashboardController>(
            wireServices(testWiring(files, [this](const QUrl& consent) { browser.open(consent); })));
        window = std::make_unique<TallymereApp>(*controller);
        window->show();
        await(controller->start());
    }
    // The browser finishes first. The window goes before the controller, which it was given by
    // reference, and the controller is closed and awaited while the sandbox is still there to
    // answer.
    ~FirstStart() {
        browser.finish();
        window.reset();
        await(controller->close());
        releaseClosedClients();
    }
    // Plays the part of a file the user has downloaded. The file is closed when the function
    // returns, so its content is on disk before the path is used.
    QString download(const QString& name, const std::string& text) {
        const QString path = downloads.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(text));
        return path;
    }
    // Gives null when there is no such widget, which lets the waits below ask for one that has yet
    // to appear.
    template <class T> T* find(const char* name) { return findNamed<T>(*window, name); }
    void click(const char* name) { named<QAbstractButton>(*window, name)->click(); }
    Phase phase() const { return controller->state().phase; }
};
} // namespace

TEST(FirstStart, FromAnEmptyFolderThroughTheWizardToTheDashboard) {
    const ScopedLang lang(AppLang::en);
    FirstStart app;
    ASSERT_EQ(app.phase(), Phase::needsClient);
    ASSERT_TRUE(app.find<SetupScreen>("setupScreen"));
    app.click("railStep4");

    // A Web client file dropped on the window is refused with its reason; the page stays.
    auto* screen = app.find<SetupScreen>("setupScreen");
    // Both events below point to this object without owning it, so it has to outlive them.
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(app.download("web.json", R"({"web":{"client_id":"x","client_secret":"y"}})"))});
    // Straight to the window's handlers: outside a real drag, Qt hands drops to no widget.
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    // The cast is needed because event is public in QObject but protected in QWidget. The call
    // still reaches the screen's own handler, as event is virtual.
    static_cast<QObject*>(screen)->event(&enter);
    EXPECT_TRUE(enter.isAccepted()) << "a JSON file may be dropped";
    QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    static_cast<QObject*>(screen)->event(&drop);
    // The file is read after the drop returns, so the error label is awaited. On a timeout the
    // controller's message is printed to show how far it got.
    ASSERT_TRUE(waitUntil([&] { return app.find<QLabel>("setupError") != nullptr; }, 3000))
        << app.controller->state().message.value_or("no message");
    EXPECT_NE(app.find<QLabel>("setupError")->text().indexOf("Web application"), -1);
    EXPECT_EQ(app.phase(), Phase::needsClient);

    // The downloaded Desktop client, picked in the open-file dialog, leads to the sign-in page.
    app.click("firstAction");
    choose(fileDialog(*app.window, "clientFileDialog"),
           app.download("client_secret_123.json", app.sandbox.clientJson()));
    ASSERT_TRUE(waitUntil([&] { return app.phase() == Phase::needsSignIn; }));
    // The refusal of the Web client must not be carried over to the sign-in page.
    EXPECT_FALSE(app.find<QLabel>("setupError"));

    // The browser consents at once; the dashboard comes with the sandbox's apps.
    app.click("signInButton");
    // The ready phase alone is not enough: the checks below read the snapshot, so both are
    // awaited.
    ASSERT_TRUE(waitUntil([&] { return app.phase() == Phase::ready && app.controller->state().snapshot; }));
    // The browser has to be done before its status is read. The 200 is the answer it got when it
    // was sent back to the app.
    app.browser.finish();
    EXPECT_EQ(app.browser.loopbackStatus, 200);
    ASSERT_TRUE(waitUntil([&] { return app.find<Shell>("shell") != nullptr; }));
    EXPECT_EQ(app.controller->state().snapshot->apps.size(), app.sandbox.catalog().apps().size());

    // Settings: a bucket added and removed.
    app.click("settingsButton");
    QWidget* page = app.find<QWidget>("settingsPage");
    ASSERT_TRUE(page);
    auto* input = named<QLineEdit>(*page, "bucketInput");
    ASSERT_TRUE(input);
    input->setText("gs://pubsite_prod_111/stats");
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return app.controller->state().settings.buckets.size() == 1; }));
    // The row with its remove button is waited for separately, since the settings can change
    // before the page has followed.
    ASSERT_TRUE(waitUntil([&] { return findNamed<QAbstractButton>(*page, "removeBucket") != nullptr; }));
    named<QAbstractButton>(*page, "removeBucket")->click();
    ASSERT_TRUE(waitUntil([&] { return app.controller->state().settings.buckets.empty(); }));

    // An App Store key from its .p8 file, connected and disconnected.
    const sandbox::AppStoreKey key = app.sandbox.appStore().issueKey();
    named<QLineEdit>(*page, "issuerId")->setText(QString::fromStdString(key.issuer));
    // Only the issuer is typed. The key ID is part of the file's name, and its field must fill
    // itself in once the file is chosen.
    named<QAbstractButton>(*page, "chooseP8")->click();
    choose(fileDialog(*app.window, "p8Dialog"),
           app.download(QString::fromStdString("AuthKey_" + key.keyId + ".p8"), key.p8));
    ASSERT_TRUE(waitUntil(
        [&] { return named<QLineEdit>(*page, "keyId")->text() == QString::fromStdString(key.keyId); }));
    named<QAbstractButton>(*page, "connectAppStore")->click();
    ASSERT_TRUE(waitUntil([&] { return app.controller->state().hasAppStore; }));
    // The stored key is a file in the data folder: it is there while connected and gone after
    // disconnecting.
    EXPECT_TRUE(app.files.exists("asc.json"));
    named<QAbstractButton>(*page, "disconnectAppStore")->click();
    ASSERT_TRUE(waitUntil([&] { return !app.controller->state().hasAppStore; }));
    EXPECT_FALSE(app.files.exists("asc.json"));

    // Turkish: the window is built again, in Turkish, on the dashboard.
    for (QAbstractButton* b :
         named<QWidget>(*app.find<QWidget>("settingsPage"), "languages")->findChildren<QAbstractButton*>())
        if (b->text() == "Türkçe") b->click();
    // The language and the new shell are awaited together. The page and input found earlier belong
    // to the window as it was before, so everything after this is looked up again.
    ASSERT_TRUE(waitUntil([&] { return L10n::lang() == AppLang::tr && app.find<Shell>("shell"); }));
    EXPECT_EQ(app.find<QLabel>("pageTitle")->text(), "Genel bakış");

    // Both exports, each confirmed at the foot of the window.
    const auto exportTo = [&](const QString& name) {
        app.click("exportButton");
        choose(fileDialog(*app.window, "exportDialog"), app.downloads.filePath(name));
        return waitUntil([&] {
            const auto* foot = app.find<QLabel>("footMessage");
            return foot && foot->isVisible() && foot->text() == "Kaydedildi: " + app.downloads.filePath(name);
        });
    };
    EXPECT_TRUE(exportTo("apps.csv"));
    app.find<Shell>("shell")->open(app.controller->state().snapshot->apps[0].app.packageName);
    EXPECT_TRUE(exportTo("app.csv"));
    EXPECT_TRUE(QFile(app.downloads.filePath("apps.csv")).size() > 0);
    EXPECT_TRUE(QFile(app.downloads.filePath("app.csv")).size() > 0);

    // Signing out lands back in the wizard, on its sign-in page.
    app.click("settingsButton");
    app.click("signOut");
    // The phase goes back to sign-in and not to the client page, so the client chosen earlier does
    // not have to be picked again.
    ASSERT_TRUE(
        waitUntil([&] { return app.phase() == Phase::needsSignIn && app.find<SetupScreen>("setupScreen"); }));
    EXPECT_TRUE(app.find<QAbstractButton>("signInButton"));
}
