/*
 * Checks the overview's list of apps: its order, its state filter, the switch between cards and
 * rows, and the placing of cards in the grid. Snapshots are turned into metrics by metricsOf() and
 * handed to the table or grid, whose resulting apps, chips and cards are then read back. Sorting
 * and column widths are tested on static functions without a widget. The grid tests pass pointers
 * into a snapshot, which therefore has to outlive the grid.
 */
#include "ui/overview/AppTable.h"
#include "present/Metrics.h"
#include "support/ScopedLang.h"
#include "support/TaskWait.h"
#include "ui/ModelCheck.h"
#include "ui/Named.h"
#include "ui/UiData.h"
#include "ui/overview/AppCard.h"
#include "ui/overview/CardGrid.h"
#include "ui/widgets/FilterChip.h"

#include <QListView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ui_data;

namespace {
std::vector<std::string> packages(const std::vector<const AppData*>& apps) {
    std::vector<std::string> out;
    for (const AppData* a : apps)
        out.push_back(a->app.packageName);
    return out;
}

// The period is fixed at 28 days for all tests here, so installs from 60 days ago do not count.
// Overrides are optional and keyed by package name.
std::shared_ptr<const Metrics> metricsOf(const Snapshot& s, OrderedMap<AppStatus> overrides = {}) {
    return std::make_shared<const Metrics>(s, Range::d28, std::move(overrides));
}

std::vector<FilterChip*> chipsOf(const AppTable& table) {
    return allNamed<FilterChip>(table, "filterChip");
}

std::vector<AppCard*> cardsOf(const QWidget& grid) {
    return allNamed<AppCard>(grid, "appCard");
}

// Apps "App 0" to "App n-1", in that order.
Snapshot numberedApps(int n) {
    std::vector<AppData> apps;
    for (int i = 0; i < n; ++i)
        apps.push_back(app("p" + std::to_string(i), "App " + std::to_string(i)));
    return snapshotOf(apps);
}

// The pointers lead into s.apps: they hold as long as the snapshot lives and its list is not
// changed. The tests declare the snapshot before the grid, so it is destroyed after it.
std::vector<const AppData*> allOf(const Snapshot& s) {
    std::vector<const AppData*> out;
    for (const AppData& a : s.apps)
        out.push_back(&a);
    return out;
}
} // namespace

TEST(AppTable, SortOrders) {
    Snapshot s = snapshotOf({
        withInstalls(withRates(app("live0", "beta", AppStatus::live), 0.0, std::nullopt), {{1, 5}}),
        app("rejected0", "Çizim", AppStatus::pending),
        withInstalls(withRates(app("draft0", "Zebra", AppStatus::draft), 0.02, std::nullopt), {{1, 50}}),
        withRates(withInstalls(app("rich", "Apple", AppStatus::testing), {{2, 9}, {60, 1000}}), 0.005,
                  std::nullopt),
    });
    earn(s, "rich", 12.5);
    // The override turns the pending app into a rejected one, and both the state order and the
    // filter below go by that result.
    const auto m = metricsOf(s, {{"rejected0", AppStatus::rejected}});
    // Installs within the period are 50 for draft0, 9 for rich, 5 for live0 and 0 for rejected0;
    // the 1000 older ones of rich would have put it first. Every order but the one by name runs
    // from high to low.
    const std::vector<std::pair<Sort, std::vector<std::string>>> cases = {
        // Equal earnings of 0 follow the fixed state order: rejected, live, draft.
        {Sort::revenue, {"rich", "rejected0", "live0", "draft0"}},
        // Install days outside the period count nothing.
        {Sort::installs, {"draft0", "rich", "live0", "rejected0"}},
        // No crash rate counts as −1: after a rate of 0.
        {Sort::crash, {"draft0", "rich", "live0", "rejected0"}},
        // Lower case, code by code: capital A before small b, Ç after Z.
        {Sort::name, {"rich", "live0", "draft0", "rejected0"}},
    };
    for (const auto& [sort, expected] : cases)
        EXPECT_EQ(packages(AppTable::shownApps(*m, sort, std::nullopt)), expected) << static_cast<int>(sort);
    EXPECT_EQ(packages(AppTable::shownApps(*m, Sort::name, AppStatus::rejected)),
              (std::vector<std::string>{"rejected0"}));
}

TEST(AppTable, StoredFilterFallsBackToAllWhileNoAppHasItsState) {
    const ScopedLang lang(AppLang::en);
    const Snapshot both = snapshotOf({app("a", "A"), app("b", "B", AppStatus::removed)});
    const Snapshot onlyLive = snapshotOf({app("a", "A")});
    AppTable table;
    checkModel(named<QListView>(table, "appRows")->model());
    table.setCardsView(false); // so that every filter change goes through the rows
    table.showApps(metricsOf(both));
    // A state gets a chip when some app has it, so the chips change with the snapshot and are
    // looked up again for each check.
    ASSERT_EQ(chipsOf(table).size(), 3u); // All, Removed, Live in the fixed order
    EXPECT_EQ(chipsOf(table)[1]->text(), "Removed  1");
    EXPECT_TRUE(chipsOf(table)[0]->isChecked());

    table.tapChip(AppStatus::removed);
    EXPECT_EQ(packages(table.shown()), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(chipsOf(table)[1]->isChecked());

    // The removed app is gone, which would leave an empty list. The choice is kept but not
    // applied: all apps show and "All" is checked, and the next snapshot with a removed app brings
    // the filter back.
    table.showApps(metricsOf(onlyLive));
    EXPECT_EQ(table.storedFilter(), AppStatus::removed);
    EXPECT_EQ(packages(table.shown()), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(chipsOf(table)[0]->isChecked());

    table.showApps(metricsOf(both));
    EXPECT_EQ(packages(table.shown()), (std::vector<std::string>{"b"}));

    // The selected chip clears the filter; "All" while selected leaves it cleared.
    table.tapChip(AppStatus::removed);
    EXPECT_EQ(table.storedFilter(), std::nullopt);
    table.tapChip(std::nullopt);
    EXPECT_EQ(table.storedFilter(), std::nullopt);
    EXPECT_EQ(table.shown().size(), 2u);
}

TEST(AppTable, ViewsSwitchAndTheSortMenuShowsOnlyWithCards) {
    const ScopedLang lang(AppLang::en);
    AppTable table;
    // The three pointers are used through every change below, so the table has to show and hide
    // these widgets and not replace them.
    const auto* grid = named<CardGrid>(table, "cardGrid");
    const auto* sortButton = named<QToolButton>(table, "sortButton");
    const auto* rows = named<QListView>(table, "appRows");
    checkModel(rows->model());
    table.resize(1000, 800);
    table.show();
    table.showApps(metricsOf(snapshotOf({app("a", "A"), app("b", "B")})));
    EXPECT_TRUE(grid->isVisibleTo(&table));
    EXPECT_TRUE(sortButton->isVisibleTo(&table));
    EXPECT_EQ(sortButton->text(), "By revenue");
    EXPECT_EQ(cardsOf(*grid).size(), 2u);

    table.setCardsView(false);
    EXPECT_FALSE(grid->isVisibleTo(&table));
    EXPECT_FALSE(sortButton->isVisibleTo(&table));
    EXPECT_TRUE(rows->isVisibleTo(&table));
    EXPECT_EQ(rows->model()->rowCount(), 2);

    // With no apps the rows are hidden as well, though the rows view is still the chosen one. The
    // "All" chip stays with a count of 0.
    table.showApps(metricsOf(snapshotOf({})));
    EXPECT_FALSE(rows->isVisibleTo(&table));
    ASSERT_EQ(chipsOf(table).size(), 1u);
    EXPECT_EQ(chipsOf(table)[0]->text(), "All  0");
}

TEST(CardGrid, ManyAppsGetAWindowfulOfCardsAtOnceAndTheRestOncePainted) {
    const Snapshot s = numberedApps(60);
    std::vector<const AppData*> shown = allOf(s);
    CardGrid grid;
    grid.resize(1000, 600);
    grid.setApps(shown, metricsOf(s));
    // Where each app's card rests, by its name.
    const auto places = [&grid] {
        std::map<QString, QPoint> out;
        for (const AppCard* card : cardsOf(grid))
            out[card->accessibleName()] = card->restGeometry().topLeft();
        return out;
    };
    // Three columns, and the rows of a window 600 high: the third begins in it.
    ASSERT_EQ(cardsOf(grid).size(), 9u);
    // Sixty apps in three columns make 20 rows with 19 gaps of 14 between them. Full height from
    // the start keeps a scroll bar from changing as the remaining cards appear.
    EXPECT_EQ(grid.height(), 20 * AppCard::kHeight + 19 * 14); // room for all of them already
    grid.show();
    // The other 51 cards are made after the grid has been shown, so the test has to let events run
    // until they exist.
    ASSERT_TRUE(waitUntil([&] { return cardsOf(grid).size() == 60; }));
    std::map<QString, QPoint> expected;
    // One column step is 338: a card of (1000 − 2 · 14) / 3 = 324 plus the gap of 14. App 4 thus
    // rests at column 1, row 1.
    for (int i = 0; i < 60; ++i)
        expected[QStringLiteral("App %1").arg(i)] = QPoint(i % 3 * 338, i / 3 * (AppCard::kHeight + 14));
    EXPECT_EQ(places(), expected);

    // A redraw keeps the cards it has, whatever their number.
    const AppCard* last = cardsOf(grid)[59];
    // Reversing gives each position another app. The same address at place 59 shows that the card
    // was reused for its new app, and the count that the grid did not fall back to the first nine.
    std::reverse(shown.begin(), shown.end());
    grid.setApps(shown, metricsOf(s));
    ASSERT_EQ(cardsOf(grid).size(), 60u);
    EXPECT_EQ(cardsOf(grid)[59], last);
}

TEST(CardGrid, ColumnsFollowTheWidth) {
    struct Case {
        int width, columns;
        double cardWidth;
    };
    // 579 and 580 are the edge between one and two columns: at 580 each card gets (580 − 14) / 2 =
    // 283. A width of 200 is below that and still gets one column, filled completely. At 2000, six
    // cards share what five gaps of 14 leave.
    for (const Case& c : {Case{1000, 3, 324}, Case{200, 1, 200}, Case{2000, 6, (2000 - 70) / 6.0},
                          Case{579, 1, 579}, Case{580, 2, 283}}) {
        EXPECT_EQ(CardGrid::columns(c.width), c.columns) << c.width;
        EXPECT_DOUBLE_EQ(CardGrid::cardWidth(c.width), c.cardWidth) << c.width;
    }

    const Snapshot s = numberedApps(7);
    const std::vector<const AppData*> shown = allOf(s);
    CardGrid grid;
    grid.resize(1000, 800);
    grid.setApps(shown, metricsOf(s));
    ASSERT_EQ(cardsOf(grid).size(), 7u);
    // The third card starts at 2 · 338 = 676 and ends exactly at the grid's width of 1000; the
    // fourth opens the next row.
    EXPECT_EQ(cardsOf(grid)[2]->restGeometry(), QRect(676, 0, 324, AppCard::kHeight));
    EXPECT_EQ(cardsOf(grid)[3]->restGeometry().topLeft(), QPoint(0, AppCard::kHeight + 14));
    // Seven apps need a third row for the last one, so the height is three cards and two gaps.
    EXPECT_EQ(grid.height(), 3 * AppCard::kHeight + 2 * 14);
}
