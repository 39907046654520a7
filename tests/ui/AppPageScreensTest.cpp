/*
 * Saves pictures of the app page for people to look at, with a few checks that the pictured
 * content is there. The first test goes through the tabs and dialogs of one Play and one iOS app
 * from the sandbox, in both languages. The second sets a made-up app with extreme texts directly
 * on a controller, so no store is involved. In both, the page is brought to a state, given time to
 * settle, and then grabbed under a name that tells the pictures apart.
 */
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/StateController.h"
#include "ui/UiData.h"
#include "ui/app/AppPage.h"
#include "ui/app/IssueTile.h"
#include "ui/app/ReplyDialog.h"
#include "ui/app/ReviewsTab.h"
#include "ui/app/SampleReportDialog.h"
#include "ui/reviews/ReviewModel.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {
// The position is the tab's index on the page, so the order here must follow the order of the
// tabs.
constexpr const char* kTabNames[] = {"revenue", "installs", "stability", "reviews"};

// The app of the platform with the fullest tabs: reviews, installs and error clusters first; among those,
// one that is not live, so the strip offers its correction.
const AppData& pick(const Snapshot& s, StorePlatform platform) {
    // Reviews weigh 4, installs and issues 2 each, not being live 1, so a full app that is not
    // live scores 9. An app with just reviews that is not live, at 5, beats a live one with
    // installs and issues, at 4. On a tie the first stays. The result refers into the snapshot,
    // which must outlive it.
    const AppData* found = nullptr;
    auto score = [](const AppData& a) {
        return (a.reviews.isEmpty() ? 0 : 4) + (a.installs.isEmpty() ? 0 : 2) + (a.issues.isEmpty() ? 0 : 2) +
               (a.status != AppStatus::live ? 1 : 0);
    };
    for (const AppData& a : s.apps)
        if (a.app.platform == platform && (!found || score(a) > score(*found))) found = &a;
    if (!found) throw std::logic_error("no app of that platform");
    return *found;
}
} // namespace

TEST(Screens, AppPageTabsForPlayAndIosAppsInBothLanguages) {
    for (const char* lang : {"en", "tr"}) {
        // The language is set between two raw strings, so the settings end in "language":"en"} or
        // "language":"tr"}.
        Shown s(std::string(R"({"buckets":["pubsite_prod_111","pubsite_prod_222"],"language":")") + lang +
                    R"("})",
                12, std::nullopt, [](SandboxDashboard& d) { d.connectAppStore(); });
        Shell& shell = s.shell();
        const Snapshot& snapshot = *s.dashboard.controller->state().snapshot;
        for (const StorePlatform platform : {StorePlatform::android, StorePlatform::ios}) {
            const AppData& app = pick(snapshot, platform);
            shell.open(app.app.packageName);
            AppPage* page = named<AppPage>(shell, "appPage");
            const QString which = platform == StorePlatform::ios ? "ios" : "play";
            for (int tab = 0; tab < 4; ++tab) {
                page->tabs()->setCurrentIndex(tab);
                settleImages();
                // Platform, tab and language all go into the name, as in "app-play-revenue-en";
                // without one of them, later pictures would take the names of earlier ones.
                save(s.window.grab(), QStringLiteral("app-%1-%2-%3").arg(which, kTabNames[tab], lang));
            }
            ReviewsTab* reviews = page->reviewsTab();
            ASSERT_TRUE(reviews);
            // The tab has to list all of the app's reviews, with none held back by a filter.
            EXPECT_EQ(reviews->model().rowCount(), static_cast<int>(app.reviews.size()));
            // One dialog per app is enough, so the loop ends at the first review without a reply.
            // If all are answered, no dialog picture is saved.
            for (int row = 0; row < reviews->model().rowCount(); ++row) {
                if (reviews->model().review(row).reply()) continue;
                ReplyDialog* dialog = reviews->reply(row);
                dialog->field()->setPlainText(QStringLiteral("Thanks for writing! We fixed this in 2.1 🙏"));
                save(withDialog(s.window, *dialog),
                     QStringLiteral("app-%1-reply-dialog-%2").arg(which, lang));
                dialog->close();
                break;
            }
            if (platform == StorePlatform::android && !app.issues.isEmpty()) {
                page->tabs()->setCurrentIndex(AppPage::stability);
                SampleReportDialog* report = allNamed<IssueTile>(*page, "issueTile").front()->showStack();
                // The report arrives later through the event loop. After 100 rounds without text
                // the check below fails, but the picture is still saved.
                for (int i = 0; i < 100 && report->shownText().isEmpty(); ++i)
                    settleImages();
                EXPECT_FALSE(report->shownText().isEmpty());
                save(withDialog(s.window, *report), QStringLiteral("app-play-sample-report-%1").arg(lang));
                report->close();
            }
        }
    }
}

TEST(Screens, AppPageWithLongTitleLongReviewAndRightToLeftText) {
    const ScopedLang lang(AppLang::en);
    StateController controller;
    AppData a = ui_data::app("com.example.long", "", AppStatus::pending);
    // Twelve pieces give 362 characters, which the resize cuts to exactly 300. The text is plain
    // ASCII, so the cut cannot split a character.
    for (int i = 0; i < 12; ++i)
        a.app.title += "Very Long Application Title " + std::to_string(i) + " ";
    a.app.title.resize(300);
    // Grows past 4000 characters and is then cut to exactly that, so the length does not depend on
    // the sentence's wording.
    std::string essay;
    for (int i = 0; essay.size() < 4000; ++i)
        essay += "This review goes on and on about sentence " + std::to_string(i) + ". ";
    essay.resize(4000);
    std::vector<Review> reviews;
    auto add = [&](std::string id, int stars, std::string text, std::optional<std::string> reply = {}) {
        ReviewFields r;
        r.id = std::move(id);
        // Five stars select the author of 120 wide letters without a space, which no line can
        // break at a word; the others get a right-to-left name.
        r.author = stars == 5 ? std::string(120, 'W') : "محمد";
        r.stars = stars;
        r.text = std::move(text);
        // Yesterday at a fixed time, so the review's age stays the same whenever the pictures are
        // taken.
        r.time = DateTime::localFromWall(QDate::currentDate().addDays(-1), 9, 30, 0);
        r.appVersion = "3.14.159";
        r.device = "a52q";
        r.language = "ar_SA";
        r.reply = std::move(reply);
        reviews.push_back(std::move(r));
    };
    add("rtl", 4, "هذا التطبيق رائع جدا ولكن الإعلانات كثيرة 😀👍🔥 أتمنى إضافة الوضع الليلي", "شكرا لك! 🙏");
    // The 60 letters without a space put one unbreakable word in front of the row of emoji.
    add("emoji", 5,
        std::string(60, 'x') + " 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀 "
                               "❤️❤️❤️");
    add("essay", 2, essay);
    a.reviews = SharedList<Review>(std::move(reviews));
    controller.set({.phase = Phase::ready, .snapshot = ui_data::snapshotOf({a})});
    TallymereApp window(controller);
    window.resize(1440, 900);
    window.show();
    // The casts count on the shell being the current page, which is why the state is set to ready
    // with a snapshot before the window is made.
    Shell& shell = *qobject_cast<Shell*>(qobject_cast<Root*>(window.centralWidget())->currentWidget());
    shell.open(a.app.packageName);
    AppPage* page = named<AppPage>(shell, "appPage");
    page->tabs()->setCurrentIndex(AppPage::reviews);
    settleImages();
    save(window.grab(), QStringLiteral("app-long-texts-en"));
    // Three reviews were added, so 2 is the last row.
    ReplyDialog* dialog = page->reviewsTab()->reply(2);
    save(withDialog(window, *dialog), QStringLiteral("app-long-texts-reply-dialog-en"));
    dialog->close();
}
