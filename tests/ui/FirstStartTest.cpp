#include "sandbox/Sandbox.h"
#include "state/DashboardController.h"
#include "support/Browser.h"
#include "support/ControllerServices.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"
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
// Runs the event loop until `done` holds, for at most `ms`.
bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Answers the next modal file dialog as a user would: picks `path` and confirms.
void answerFileDialog(const QString& path) {
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog) << "no file dialog opened";
        // Types the path into the name field and presses Enter, as a user would.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// A fresh data folder that only points at the sandbox, and the whole app on it.
struct FirstStart {
    Sandbox sandbox{Sandbox::Options{.apps = 6, .autoApprove = true}};
    QTemporaryDir data, downloads;
    LocalFiles files{data.path()};
    Browser browser;
    std::unique_ptr<DashboardController> controller;
    std::unique_ptr<TallymereApp> window;

    FirstStart() {
        sandbox.start();
        files.writeNow("endpoints.json", sandbox.endpointsJson());
        controller = std::make_unique<DashboardController>(
            wireServices(testWiring(files, [this](const QUrl& consent) { browser.open(consent); })));
        window = std::make_unique<TallymereApp>(*controller);
        window->show();
        await(controller->start());
    }
    ~FirstStart() {
        browser.finish();
        window.reset();
        await(controller->close());
        releaseClosedClients();
    }
    QString download(const QString& name, const std::string& text) {
        const QString path = downloads.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(text));
        return path;
    }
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
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(app.download("web.json", R"({"web":{"client_id":"x","client_secret":"y"}})"))});
    // Straight to the window's handlers: outside a real drag, Qt hands drops to no widget.
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    static_cast<QObject*>(screen)->event(&enter);
    EXPECT_TRUE(enter.isAccepted()) << "a JSON file may be dropped";
    QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    static_cast<QObject*>(screen)->event(&drop);
    ASSERT_TRUE(waitFor([&] { return app.find<QLabel>("setupError") != nullptr; }, 3000))
        << app.controller->state().message.value_or("no message");
    EXPECT_NE(app.find<QLabel>("setupError")->text().indexOf("Web application"), -1);
    EXPECT_EQ(app.phase(), Phase::needsClient);

    // The downloaded Desktop client, picked in the open-file dialog, leads to the sign-in page.
    answerFileDialog(app.download("client_secret_123.json", app.sandbox.clientJson()));
    app.click("firstAction");
    ASSERT_TRUE(waitFor([&] { return app.phase() == Phase::needsSignIn; }));
    EXPECT_FALSE(app.find<QLabel>("setupError"));

    // The browser consents at once; the dashboard comes with the sandbox's apps.
    app.click("signInButton");
    ASSERT_TRUE(waitFor([&] { return app.phase() == Phase::ready && app.controller->state().snapshot; }));
    app.browser.finish();
    EXPECT_EQ(app.browser.loopbackStatus, 200);
    ASSERT_TRUE(waitFor([&] { return app.find<Shell>("shell") != nullptr; }));
    EXPECT_EQ(app.controller->state().snapshot->apps.size(), app.sandbox.catalog().apps().size());
}
