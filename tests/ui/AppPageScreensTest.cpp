#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/app/AppPage.h"
#include "ui/app/IssueTile.h"
#include "ui/app/ReplyDialog.h"
#include "ui/app/ReviewModel.h"
#include "ui/app/ReviewsTab.h"
#include "ui/app/SampleReportDialog.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {
constexpr const char* kTabNames[] = {"revenue", "installs", "stability", "reviews"};

// The app of the platform with the most reviews and error clusters, preferring one that is not live so the
// strip offers its correction.
const AppData& pick(const Snapshot& s, StorePlatform platform) {
    const AppData* found = nullptr;
    auto score = [](const AppData& a) {
        return (a.status != AppStatus::live ? 1000000 : 0) + int(a.issues.size()) * 1000 +
               int(a.reviews.size());
    };
    for (const AppData& a : s.apps)
        if (a.app.platform == platform && (!found || score(a) > score(*found))) found = &a;
    if (!found) throw std::logic_error("no app of that platform");
    return *found;
}
} // namespace

TEST(Screens, AppPageTabsForPlayAndIosAppsInBothLanguages) {
    for (const char* lang : {"en", "tr"}) {
        Shown s(std::string(R"({"buckets":["pubsite_prod_111"],"language":")") + lang + R"("})", 12,
                std::nullopt, [](SandboxDashboard& d) { d.connectAppStore(); });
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
                save(s.window.grab(), QStringLiteral("app-%1-%2-%3").arg(which, kTabNames[tab], lang));
            }
            ReviewsTab* reviews = page->reviewsTab();
            ASSERT_TRUE(reviews);
            EXPECT_EQ(reviews->model().rowCount(), static_cast<int>(app.reviews.size()));
            for (int row = 0; row < reviews->model().rowCount(); ++row) {
                if (reviews->model().review(row).reply) continue;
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
                for (int i = 0; i < 100 && report->shownText().isEmpty(); ++i)
                    settleImages();
                EXPECT_FALSE(report->shownText().isEmpty());
                save(withDialog(s.window, *report), QStringLiteral("app-play-sample-report-%1").arg(lang));
                report->close();
            }
        }
    }
}
