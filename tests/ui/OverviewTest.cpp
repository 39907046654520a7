/*
 * Feeds hand-made snapshots to the overview page and reads its labels back, to check which AdMob
 * earnings are listed as belonging to no store app. One page is given two sets of metrics in turn,
 * so blocks that must go or appear on an update are covered too. Widgets are found by object name,
 * and findNamed() first carries out pending deletions, so replaced blocks are not found.
 */
#include "support/ScopedLang.h"
#include "ui/Named.h"
#include "ui/StateController.h"
#include "ui/UiData.h"
#include "ui/overview/OverviewPage.h"

#include <QLabel>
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
    // One row for each case: listed with earnings (3.5 shows as $3.50), earning but not listed,
    // and listed with zero earnings.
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

    // This snapshot has no added revenue, so the earnings block must go; the flag, now true,
    // brings the set-up card.
    page.showMetrics(std::make_shared<const Metrics>(snapshotOf({app("a", "Alpha")}), Range::d28), true);
    EXPECT_FALSE(findNamed<QWidget>(page, "unlinkedRevenue"));
    EXPECT_TRUE(findNamed<QWidget>(page, "installsSetupCard"));
}
