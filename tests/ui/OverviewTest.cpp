#include "support/ScopedLang.h"
#include "ui/Named.h"
#include "ui/StateController.h"
#include "ui/UiData.h"
#include "ui/overview/OverviewPage.h"
#include "ui/settings/BucketEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace ui_data;

namespace {
QStringList texts(const QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}
} // namespace

TEST(OverviewPage, UnmatchedAdMobEarningsListOnlyAppsThatEarned) {
    const ScopedLang lang(AppLang::en);
    Snapshot s = snapshotOf({app("a", "Alpha")});
    earn(s, "a", 5);
    std::vector<AdMobApp> admob = s.admobApps.items();
    admob.push_back({"ca-app-pub-1~named", "Puzzle Beta", std::nullopt});
    admob.push_back({"ca-app-pub-1~idle", "Idle Game", std::nullopt});
    std::vector<RevenueDay> revenue = s.revenue.items();
    revenue.push_back(fixtures::revenueDay(daysAgo(2), "ca-app-pub-1~named", 3.5));
    revenue.push_back(fixtures::revenueDay(daysAgo(2), "ca-app-pub-1~unlisted", 1.25));
    revenue.push_back(fixtures::revenueDay(daysAgo(2), "ca-app-pub-1~idle", 0));
    s.admobApps = SharedList<AdMobApp>(admob);
    s.revenue = SharedList<RevenueDay>(revenue);

    StateController controller;
    OverviewPage page(controller);
    page.showMetrics(std::make_shared<const Metrics>(s, Range::d28), false);
    const QWidget* unlinked = findNamed<QWidget>(page, "unlinkedRevenue");
    ASSERT_TRUE(unlinked);
    const QStringList shown = texts(unlinked);
    EXPECT_TRUE(shown.contains("Puzzle Beta"));
    EXPECT_TRUE(shown.contains("$3.50"));
    EXPECT_TRUE(shown.contains("ca-app-pub-1~unlisted")); // not listed by the account: its id
    EXPECT_FALSE(shown.contains("Idle Game"));
    EXPECT_FALSE(shown.contains("Alpha"));
    EXPECT_FALSE(findNamed<QWidget>(page, "installsSetupCard"));

    page.showMetrics(std::make_shared<const Metrics>(snapshotOf({app("a", "Alpha")}), Range::d28), true);
    EXPECT_FALSE(findNamed<QWidget>(page, "unlinkedRevenue"));
    EXPECT_TRUE(findNamed<QWidget>(page, "installsSetupCard"));
}

TEST(BucketEditor, AddsWhatLooksLikeAReportsBucketOnce) {
    const ScopedLang lang(AppLang::en);
    struct Case {
        std::vector<std::string> saved;
        QString typed;
        std::optional<std::vector<std::string>> handedOn; // none: refused
        QString error;
    };
    const QString mustStart =
        "The address must start with \"gs://pubsite_prod_…\". Use the copy button in Play Console.";
    const std::vector<Case> cases = {
        {{},
         " gs://pubsite_prod_rev_123/stats/installs/ ",
         {{"gs://pubsite_prod_rev_123/stats/installs/"}},
         {}},
        {{"pubsite_prod_rev_1"}, "pubsite_prod_rev_2", {{"pubsite_prod_rev_1", "pubsite_prod_rev_2"}}, {}},
        {{"gs://pubsite_prod_rev_1/stats/installs/"}, "pubsite_prod_rev_1", std::nullopt, "Already added."},
        {{}, "gs://my-bucket/stats", std::nullopt, mustStart},
        {{}, "pubsite_prod_", std::nullopt, mustStart},
        {{}, "", std::nullopt, mustStart},
    };
    for (const Case& c : cases) {
        std::optional<std::vector<std::string>> got;
        BucketEditor editor(
            c.saved, [&](std::vector<std::string> list) { got = std::move(list); }, true);
        auto* input = named<QLineEdit>(editor, "bucketInput");
        input->setText(c.typed);
        emit input->returnPressed(); // Enter adds as the button does
        EXPECT_EQ(got, c.handedOn) << c.typed.toStdString();
        EXPECT_EQ(named<QLabel>(editor, "bucketError")->text(), c.error) << c.typed.toStdString();
        EXPECT_EQ(input->text(), c.handedOn ? QString() : c.typed); // refused text stays to be fixed
    }
}
