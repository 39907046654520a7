/*
 * Drives the app page on a real controller connected to a sandbox and checks both ends of an
 * action: what the page shows and what the sandbox store or the settings file holds. OnSandbox
 * builds the dashboard and the window and leads a test to the page or the review it needs. Actions
 * finish through the event loop, so a test triggers one, waits on a condition with waitFor and
 * only then reads results. Faults added to the sandbox make requests fail or come late; they are
 * cleared before a later step that has to succeed.
 */
#include "store/Settings.h"
#include "support/ScopedLang.h"
#include "ui/Named.h"
#include "ui/SandboxDashboard.h"
#include "ui/app/AppPage.h"
#include "ui/app/IssueTile.h"
#include "ui/app/ReplyDialog.h"
#include "ui/app/ReviewsTab.h"
#include "ui/app/SampleReportDialog.h"
#include "ui/reviews/ReviewModel.h"
#include "ui/shell/Shell.h"
#include "ui/widgets/StatusChip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

// The app page on the real controller signed in to the sandbox: what the user does reaches the stores.
namespace {
// Keeps the event loop running while it waits, as answers are delivered there. The condition is
// asked once more at the end, so one that came true in the last step still counts.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

// The order of the members matters. The language is set before anything is built, and destruction
// runs backwards: the window goes while its controller still exists, and the language comes back
// last.
struct OnSandbox {
    ScopedLang lang{AppLang::en};
    SandboxDashboard dashboard;
    std::unique_ptr<Shell> shell;

    explicit OnSandbox(bool appStore = false) : dashboard(12, R"({"language":"en"})") {
        if (appStore) dashboard.connectAppStore();
        dashboard.start();
        shell = std::make_unique<Shell>(*dashboard.controller);
        shell->resize(1280, 820);
        shell->show();
    }
    // Relies on start() having left a snapshot. The reference leads into the controller's current
    // state, so read it again after an action that may replace that state.
    const Snapshot& snapshot() const { return *dashboard.controller->state().snapshot; }
    // The events are processed before the lookup, so that the page has taken in the new app.
    AppPage& open(const std::string& id) {
        shell->open(id);
        QApplication::processEvents();
        return *named<AppPage>(*shell, "appPage");
    }
    // The first app of the platform that has an unanswered review, opened on its reviews tab.
    std::pair<ReviewsTab*, int> unanswered(StorePlatform platform) {
        // The tab may list reviews in another order than the data, so the row is found by review
        // id. It holds only as long as the list keeps its order.
        for (const AppData& a : snapshot().apps) {
            if (a.app.platform != platform) continue;
            for (const Review& r : a.reviews)
                if (!r.reply()) {
                    AppPage& page = open(a.app.packageName);
                    page.tabs()->setCurrentIndex(AppPage::reviews);
                    ReviewsTab* tab = page.reviewsTab();
                    for (int row = 0; row < tab->model().rowCount(); ++row)
                        if (tab->model().review(row).id() == r.id()) return {tab, row};
                }
        }
        throw std::logic_error("no unanswered review");
    }
};

// Writes and publishes a reply from the dialog, as the user would; gives what the tab announced.
std::vector<QString> replyFromDialog(ReviewsTab& tab, int row, const QString& text) {
    // Connected before publishing; a message raised earlier than the spy would be lost.
    QSignalSpy messages(&tab, &ReviewsTab::messageRaised);
    ReplyDialog* dialog = tab.reply(row);
    dialog->field()->setPlainText(text);
    named<QPushButton>(*dialog, "publish")->click();
    // Turns null if the closed dialog is deleted, so the wait accepts a hidden dialog as well as a
    // deleted one without touching freed memory.
    QPointer<ReplyDialog> watch(dialog);
    EXPECT_TRUE(waitFor([&] { return !watch || !watch->isVisible(); })) << "the dialog stayed open";
    std::vector<QString> out;
    for (const QList<QVariant>& m : messages)
        out.push_back(m.at(0).toString());
    return out;
}
} // namespace

TEST(AppPageOnSandbox, StatusMarkIsSetAndClearedFromTheStrip) {
    OnSandbox s;
    std::string id;
    // There is no break, so the last Android app that is not live is taken.
    for (const AppData& a : s.snapshot().apps)
        if (a.app.platform == StorePlatform::android && a.status != AppStatus::live) id = a.app.packageName;
    ASSERT_FALSE(id.empty());
    // The menu is not really opened here, so aboutToShow, which a real opening emits, is sent by
    // hand before the entry is looked up.
    auto choose = [&](const char* entry) {
        QToolButton* fix = named<QToolButton>(s.open(id), "fixStatus");
        emit fix->menu()->aboutToShow();
        fix->menu()->findChild<QAction*>(entry)->trigger();
    };
    // Reads the mark from the controller's settings; empty means that the status is left to the
    // automatic one.
    auto mark = [&]() -> std::optional<AppStatus> {
        for (const auto& [app, status] : s.dashboard.controller->state().settings.overrides)
            if (app == id) return status;
        return std::nullopt;
    };

    choose("rejected");
    ASSERT_TRUE(waitFor([&] { return mark() == AppStatus::rejected; }));
    QApplication::processEvents();
    EXPECT_EQ(named<StatusChip>(s.open(id), "statusChip")->accessibleName(), "Rejected");
    // Reads the stored file back, which shows that the mark was saved and not merely kept in
    // memory.
    const Settings saved = Settings::fromJson(*s.dashboard.files.tryReadNow("settings.json"));
    ASSERT_EQ(saved.overrides.size(), 1u);
    EXPECT_EQ(saved.overrides[0].second, AppStatus::rejected);

    choose("automatic");
    ASSERT_TRUE(waitFor([&] { return !mark(); }));
    QApplication::processEvents();
    // Which status returns depends on the app picked above, so the check is just that the marked
    // one is gone.
    EXPECT_NE(named<StatusChip>(s.open(id), "statusChip")->accessibleName(), "Rejected");
    EXPECT_TRUE(Settings::fromJson(*s.dashboard.files.tryReadNow("settings.json")).overrides.empty());
}

TEST(AppPageOnSandbox, RepliesToPlayAndAppStoreReviewsReachTheStoresAndTheCards) {
    OnSandbox s(true);
    for (const StorePlatform platform : {StorePlatform::android, StorePlatform::ios}) {
        SCOPED_TRACE(platform == StorePlatform::ios ? "App Store" : "Play");
        auto [tab, row] = s.unanswered(platform);
        const std::string id = tab->model().review(row).id();
        const QString text = platform == StorePlatform::ios ? "We hear you 🙏" : "Thanks, fixed in 2.1!";
        QApplication::processEvents();
        // Measured before the reply and after the events, so it is the laid-out height of the card
        // with its button.
        const int before = tab->list()->visualRect(tab->model().index(row)).height();
        // The text goes in with spaces before it and a line break after it; the checks below
        // expect the bare text, so trimming is covered too.
        EXPECT_EQ(replyFromDialog(*tab, row, QStringLiteral("  ") + text + QStringLiteral("\n")),
                  std::vector<QString>{"Reply published."});
        // Both sandbox stores are asked by the same review id. The App Store text holds an emoji,
        // so text beyond ASCII makes the whole trip.
        const std::string sent = platform == StorePlatform::ios
                                     ? s.dashboard.sandbox.appStore().reviewResponses()[id]
                                     : s.dashboard.sandbox.publisher().replyOf(id);
        EXPECT_EQ(sent, text.toStdString());
        // The card of the same page now shows the reply instead of the button.
        ReviewsTab* shown = named<AppPage>(*s.shell, "appPage")->reviewsTab();
        // The same tab object must still be there: publishing updates the page in place, and `row`
        // keeps pointing at the same review.
        EXPECT_EQ(shown, tab);
        EXPECT_EQ(shown->model().review(row).id(), id);
        EXPECT_EQ(shown->model().review(row).reply(), text.toStdString());
        // The card grew to hold the reply box, so nothing overlaps the next one.
        waitFor([&] { return shown->list()->visualRect(shown->model().index(row)).height() > before; }, 2000);
        // The wait above ignores its outcome; this comparison is what fails, and it prints both
        // heights.
        EXPECT_GT(shown->list()->visualRect(shown->model().index(row)).height(), before);
        EXPECT_TRUE(shown->model()
                        .data(shown->model().index(row), Qt::AccessibleDescriptionRole)
                        .toString()
                        .startsWith("Your reply: "));
    }
}

TEST(AppPageOnSandbox, AFailedReplyKeepsTheTypedTextAndTheNextTrySucceeds) {
    OnSandbox s;
    auto [tab, row] = s.unanswered(StorePlatform::android);
    const std::string id = tab->model().review(row).id();
    // Play requests under this path are answered with status 500 until clear() below, so the first
    // attempt to publish fails.
    s.dashboard.sandbox.faults().add(
        {.pathPrefix = "/androidpublisher/v3/applications/", .status = 500, .times = -1});
    ReplyDialog* dialog = tab->reply(row);
    dialog->field()->setPlainText(QStringLiteral("Sorry about that."));
    dialog->publish();
    ASSERT_TRUE(waitFor([&] { return findNamed<QLabel>(*dialog, "replyError") != nullptr; }, 20000));
    EXPECT_TRUE(named<QLabel>(*dialog, "replyError")->text().startsWith("Couldn't send: "));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->field()->toPlainText(), "Sorry about that.");
    // The review must still count as unanswered in the list, or the card would show a reply that
    // the store does not have.
    EXPECT_FALSE(tab->model().review(row).reply());

    s.dashboard.sandbox.faults().clear();
    // Connected after the failed attempt, so the single message expected below belongs to the
    // second one.
    QSignalSpy messages(tab, &ReviewsTab::messageRaised);
    // Publishes from the same dialog without typing again, so the text that arrives is the one
    // kept through the failure.
    dialog->publish();
    QPointer<ReplyDialog> watch(dialog);
    ASSERT_TRUE(waitFor([&] { return !watch || !watch->isVisible(); }));
    EXPECT_EQ(s.dashboard.sandbox.publisher().replyOf(id), "Sorry about that.");
    EXPECT_EQ(messages.size(), 1);
}

TEST(AppPageOnSandbox, SampleReportOfAnErrorClusterOpensWithItsTextOrTheFailure) {
    OnSandbox s;
    const AppData* app = nullptr;
    for (const AppData& a : s.snapshot().apps)
        if (!a.issues.isEmpty()) app = &a;
    ASSERT_TRUE(app);
    AppPage& page = s.open(app->app.packageName);
    page.tabs()->setCurrentIndex(AppPage::stability);
    IssueTile* tile = allNamed<IssueTile>(page, "issueTile").front();

    tile->click();
    // A click returns nothing, so the dialog is searched for under the window; showStack() further
    // down gives it directly.
    auto* dialog = s.shell->window()->findChild<SampleReportDialog*>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([&] { return !dialog->shownText().isEmpty(); }));
    // Either the first 20 characters of the cause or a text of more than 40 characters is enough.
    EXPECT_TRUE(dialog->shownText().contains(QString::fromStdString(app->issues[0].cause).left(20)) ||
                dialog->shownText().size() > 40)
        << dialog->shownText().toStdString();
    dialog->close();

    s.dashboard.sandbox.faults().add({.pathPrefix = "/v1beta1/apps/", .status = 403, .times = -1});
    SampleReportDialog* failing = tile->showStack();
    // The shown text fills on failure as well, so waiting for it suits both outcomes; the error
    // label tells them apart.
    ASSERT_TRUE(waitFor([&] { return !failing->shownText().isEmpty(); }, 20000));
    EXPECT_TRUE(findNamed<QLabel>(*failing, "reportError"));
    failing->close();
    // Closed before its answer: the request runs on, and its result is dropped without harm.
    s.dashboard.sandbox.faults().clear();
    // The delay keeps the request unanswered while the dialog is closed right after opening.
    s.dashboard.sandbox.faults().add({.pathPrefix = "/v1beta1/apps/", .delayMs = 300});
    tile->showStack()->close();
    QApplication::processEvents();
    // The condition never holds, so this runs the event loop for the full 500 ms, long enough for
    // the answer delayed by 300 ms to arrive after the dialog has closed.
    waitFor([] { return false; }, 500);
}
