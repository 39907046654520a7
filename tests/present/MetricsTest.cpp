#include "present/Metrics.h"
#include "present/MetricsFixtures.h"
#include "store/SnapshotJson.h"
#include "support/ScopedLang.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {
const QDate kMar10(2025, 3, 10);

Metrics metricsOn(QDate today, Range range, Snapshot s, OrderedMap<AppStatus> overrides = {}) {
    return Metrics(std::move(s), range, std::move(overrides), clockAt(today));
}
} // namespace

TEST(Range, DaysAndLabelsInBothLanguages) {
    EXPECT_EQ(Range(Range::d7).days(), 7);
    EXPECT_EQ(Range(Range::d90).days(), 90);
    EXPECT_EQ(Range().days(), 28);
    ScopedLang lang(AppLang::tr);
    EXPECT_EQ(Range(Range::d28).label(), "28 gün");
    lang.set(AppLang::en);
    EXPECT_EQ(Range(Range::d28).label(), "28 days");
}

TEST(Range, StartIsTodaysMidnightLessAFixedDuration) {
    const DateTime now = DateTime::localFromWall(kMar10, 23, 59, 59);
    EXPECT_EQ(Range(Range::d7).start(now), DateTime::localMidnight(QDate(2025, 3, 3)));
    // Across the autumn clock change 7 × 24 hours end an hour after midnight of the calendar day.
    const DateTime afterChange = DateTime::localFromWall(QDate(2025, 10, 28), 9, 0, 0);
    EXPECT_EQ(Range(Range::d7).start(afterChange), DateTime::localFromWall(QDate(2025, 10, 21), 1, 0, 0));
    EXPECT_TRUE(
        Range(Range::d7).contains(DateTime::localFromWall(QDate(2025, 10, 21), 1, 0, 0), afterChange));
    EXPECT_FALSE(Range(Range::d7).contains(DateTime::localMidnight(QDate(2025, 10, 21)), afterChange));
}

TEST(Metrics, PeriodBoundariesForDays) {
    struct Case {
        QDate today;
        Range range;
        QDate day;
        bool inside;
    };
    const Case cases[] = {
        {kMar10, Range::d7, QDate(2025, 3, 3), true},
        {kMar10, Range::d7, QDate(2025, 3, 2), false},
        {kMar10, Range::d7, QDate(2025, 3, 11), true}, // no upper bound
        {kMar10, Range::d28, QDate(2025, 2, 10), true},
        {kMar10, Range::d28, QDate(2025, 2, 9), false},
        {kMar10, Range::d90, QDate(2024, 12, 10), true},
        {kMar10, Range::d90, QDate(2024, 12, 9), false},
        // Spring clock change: the start falls at 23:00 on 23 March.
        {QDate(2025, 3, 31), Range::d7, QDate(2025, 3, 24), true},
        {QDate(2025, 3, 31), Range::d7, QDate(2025, 3, 23), false},
        // Autumn clock change: the start falls at 01:00 on 21 October, so that day is out.
        {QDate(2025, 10, 28), Range::d7, QDate(2025, 10, 22), true},
        {QDate(2025, 10, 28), Range::d7, QDate(2025, 10, 21), false},
    };
    for (const auto& c : cases) {
        AppData a = app("p");
        a.installs = {installDay(c.day, 5, 2)};
        VitalsDay v;
        v.day = c.day;
        v.crashRate = 0.01;
        a.vitals = {v};
        const Metrics m = metricsOn(c.today, c.range, snapshotOf({a}));
        SCOPED_TRACE(dayKey(c.day) + " on " + dayKey(c.today));
        EXPECT_EQ(m.installSum(a), c.inside ? 5 : 0);
        EXPECT_EQ(m.uninstallSum(a), c.inside ? 2 : 0);
        EXPECT_EQ(m.installs(a).size(), c.inside ? 1u : 0u);
        EXPECT_EQ(m.vitals(a).size(), c.inside ? 1u : 0u);
        EXPECT_EQ(m.crashRate(a).has_value(), c.inside);
    }
}

TEST(Metrics, ReviewsFromTheStartOnCountAndAverageRatedOnes) {
    const DateTime start = DateTime::localMidnight(QDate(2025, 3, 3));
    const auto hours = [&](int h) { return start.addMicros(h * 3'600'000'000LL); };
    AppData a = app("p");
    // Newest first, as stored.
    a.reviews = {review(hours(2), 5, "hi"), review(hours(1), 4), review(start, 0),
                 review(start.addMicros(-1), 1, "thanks"), review(hours(-48), 1)};
    const Metrics m = metricsOn(kMar10, Range::d7, snapshotOf({a}));
    ASSERT_EQ(m.reviews(a).size(), 3u);
    EXPECT_EQ(m.reviews(a)[2]->time(), start);
    EXPECT_EQ(m.avgStars(a), 4.5); // the 0-star review and those before the start are left out
    EXPECT_EQ(m.unanswered(a), 3); // over all reviews, in the period or not

    // The same from a preview's marks, which keep whole seconds: the review a microsecond before the start
    // stays out.
    std::string text;
    SnapshotJson::writePreview(snapshotOf({a}), {}, [&text](std::string_view piece) { text += piece; });
    const auto preview = SnapshotJson::readPreview(text);
    ASSERT_TRUE(preview);
    const Metrics fromMarks = metricsOn(kMar10, Range::d7, preview->snapshot);
    EXPECT_EQ(fromMarks.avgStars(preview->snapshot.apps[0]), 4.5);
    EXPECT_EQ(fromMarks.unanswered(preview->snapshot.apps[0]), 3);

    AppData unrated = app("q");
    unrated.reviews = {review(start, 0)};
    EXPECT_EQ(m.avgStars(unrated), std::nullopt);
    EXPECT_EQ(m.avgStars(app("none")), std::nullopt);
}

TEST(Metrics, ThePeriodFollowsTheClockPastMidnight) {
    QDate today = kMar10;
    AppData a = app("p");
    a.installs = {installDay(QDate(2025, 3, 3), 5), installDay(QDate(2025, 3, 4), 7)};
    const Metrics m(snapshotOf({a}), Range::d7, {},
                    [&today] { return DateTime::localFromWall(today, 23, 0, 0); });
    EXPECT_EQ(m.installSum(a), 12);
    today = today.addDays(1);
    EXPECT_EQ(m.installSum(a), 7);
    EXPECT_EQ(m.today(), DateTime::localMidnight(QDate(2025, 3, 11)));
    EXPECT_EQ(m.start(), DateTime::localMidnight(QDate(2025, 3, 4)));
}

TEST(Metrics, ActiveDevicesComeFromTheLastInstallDayOverall) {
    AppData a = app("p");
    a.installs = {installDay(QDate(2025, 1, 1), 1, 0, 10), installDay(QDate(2025, 1, 2), 1, 0, 20)};
    const Metrics m = metricsOn(kMar10, Range::d7, snapshotOf({a}));
    EXPECT_EQ(m.installSum(a), 0);
    EXPECT_EQ(m.activeDevices(a), 20);
    EXPECT_EQ(m.activeDevices(app("q")), std::nullopt);
}

TEST(Metrics, RatesAreWeightedByUsers) {
    struct Day {
        std::optional<double> crash, upCrash, anr, upAnr;
        std::optional<std::int64_t> users;
        int daysAgo = 1;
    };
    struct Case {
        const char* name;
        std::vector<Day> days;
        std::optional<double> crash, anr;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        {"users weigh the days",
         {{.upCrash = 0.01, .users = 900}, {.upCrash = 0.02, .users = 100}},
         0.011,
         none},
        {"days without users weigh 1", {{.upCrash = 0.01}, {.upCrash = 0.02}}, 0.015, none},
        {"overall rate stands in", {{.crash = 0.03, .anr = 0.004}}, 0.03, 0.004},
        {"user-perceived rate wins",
         {{.crash = 0.03, .upCrash = 0.01, .anr = 0.009, .upAnr = 0.002}},
         0.01,
         0.002},
        {"days without rates are skipped", {{.upCrash = 0.01, .users = 5}, {.users = 1000}}, 0.01, none},
        {"zero users weigh nothing", {{.upCrash = 0.05, .users = 0}, {.upCrash = 0.02}}, 0.02, none},
        {"only zero users", {{.upCrash = 0.05, .users = 0}}, none, none},
        {"days before the period are left out",
         {{.upCrash = 0.01}, {.upCrash = 0.5, .daysAgo = 30}},
         0.01,
         none},
        {"no days", {}, none, none},
    };
    for (const auto& c : cases) {
        AppData a = app("p");
        std::vector<VitalsDay> vitals;
        for (const auto& d : c.days)
            vitals.push_back({kMar10.addDays(-d.daysAgo), d.crash, d.upCrash, d.anr, d.upAnr, d.users});
        a.vitals = vitals;
        const Metrics m = metricsOn(kMar10, Range::d7, snapshotOf({a}));
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m.crashRate(a).has_value(), c.crash.has_value());
        ASSERT_EQ(m.anrRate(a).has_value(), c.anr.has_value());
        if (c.crash) {
            EXPECT_NEAR(*m.crashRate(a), *c.crash, 1e-12);
        }
        if (c.anr) {
            EXPECT_NEAR(*m.anrRate(a), *c.anr, 1e-12);
        }
    }
}

TEST(Metrics, LatestReleasePrefersProductionAndTheHighestCode) {
    const auto rel = [](std::string track, std::vector<std::string> codes, std::string name) {
        return TrackRelease{std::move(track), "completed", std::move(name), std::move(codes)};
    };
    struct Case {
        const char* name;
        std::vector<TrackRelease> releases;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"higher code wins", {rel("production", {"41"}, "a"), rel("production", {"42"}, "b")}, "b"},
        {"equal codes keep the first", {rel("production", {"42"}, "a"), rel("production", {"42"}, "b")}, "a"},
        {"codes compare as numbers", {rel("production", {"9"}, "a"), rel("production", {"10"}, "b")}, "b"},
        {"top code of several", {rel("production", {"41", "45"}, "a"), rel("production", {"44"}, "b")}, "a"},
        {"testing ignored beside production",
         {rel("beta", {"50"}, "a"), rel("production", {"42"}, "b")},
         "b"},
        {"all tracks without production", {rel("internal", {"x7"}, "a"), rel("alpha", {"3"}, "b")}, "b"},
        {"no codes count 0", {rel("beta", {}, "a"), rel("alpha", {"junk"}, "b")}, "a"},
        {"no releases", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        AppData a = app("p");
        a.releases = c.releases;
        const Metrics m = metricsOn(kMar10, Range::d7, snapshotOf({a}));
        SCOPED_TRACE(c.name);
        const TrackRelease* latest = m.latestRelease(a);
        ASSERT_EQ(latest != nullptr, c.expected.has_value());
        if (latest) {
            EXPECT_EQ(latest->name, c.expected);
        }
    }
}

TEST(Metrics, StatusTakesTheUsersMarkUnlessLive) {
    AppData live = app("live");
    live.status = AppStatus::live;
    AppData pending = app("pending");
    pending.status = AppStatus::pending;
    AppData draft = app("draft");
    draft.status = AppStatus::draft;
    const Metrics m = metricsOn(kMar10, Range::d7, snapshotOf({live, pending, draft}),
                                {{"live", AppStatus::rejected}, {"pending", AppStatus::rejected}});
    EXPECT_EQ(m.status(live), AppStatus::live);
    EXPECT_EQ(m.status(pending), AppStatus::rejected);
    EXPECT_EQ(m.status(draft), AppStatus::draft);
}

namespace {
// Notes is linked, "Tasks Free" matches the app Tasks by name, Orphan matches nothing, and ca-gone is not
// listed by the account at all.
Snapshot revenueSnapshot(std::vector<RevenueDay> revenue) {
    return snapshotOf({app("com.notes", "Notes"), app("com.tasks", "Tasks")},
                      {{"ca-notes", "Notes ad app", "com.notes"},
                       {"ca-tasks", "Tasks Free", std::nullopt},
                       {"ca-orphan", "Orphan", std::nullopt}},
                      std::move(revenue));
}
} // namespace

TEST(Metrics, RevenueIsSplitByLinkedApp) {
    const Metrics m = metricsOn(kMar10, Range::d7,
                                revenueSnapshot({
                                    revenueDay(QDate(2025, 3, 2), "ca-notes", 100, 1000, 10, 9), // before
                                    revenueDay(QDate(2025, 3, 3), "ca-orphan", 3, 30, 300, 200),
                                    revenueDay(QDate(2025, 3, 3), "ca-notes", 1.5, 10, 20, 15),
                                    revenueDay(QDate(2025, 3, 4), "ca-gone", 4, 40, 400, 300),
                                    revenueDay(QDate(2025, 3, 5), "ca-tasks", 2, 20, 40, 30),
                                    revenueDay(QDate(2025, 3, 9), "ca-notes", 2.5, 30, 60, 45),
                                    revenueDay(QDate(2025, 3, 9), "ca-orphan", 1, 10, 100, 50),
                                }));
    EXPECT_EQ(m.packageOfAdMob("ca-notes"), "com.notes");
    EXPECT_EQ(m.packageOfAdMob("ca-tasks"), "com.tasks");
    EXPECT_EQ(m.packageOfAdMob("ca-orphan"), std::nullopt);
    EXPECT_EQ(m.revenueFor("com.notes"), (RevenueTotals{4, 40, 80, 60}));
    EXPECT_EQ(m.revenueFor("com.tasks"), (RevenueTotals{2, 20, 40, 30}));
    EXPECT_EQ(m.revenueFor("com.none"), RevenueTotals{});
    EXPECT_EQ(m.totals(), (RevenueTotals{14, 140, 920, 640}));
    EXPECT_EQ(m.revenue().size(), 6u);
    EXPECT_EQ(RevenueTotals::of(m.revenue()), m.totals());
    EXPECT_EQ(RevenueTotals::of(std::vector<RevenueDay>{}), RevenueTotals{});

    const auto unlinked = m.unlinkedRevenue();
    ASSERT_EQ(unlinked.size(), 2u);
    EXPECT_EQ(unlinked[0], (std::pair<std::string, RevenueTotals>{"ca-orphan", {4, 40, 400, 250}}));
    EXPECT_EQ(unlinked[1], (std::pair<std::string, RevenueTotals>{"ca-gone", {4, 40, 400, 300}}));
    EXPECT_EQ(m.admobName("ca-orphan"), "Orphan");
    EXPECT_EQ(m.admobName("ca-gone"), "ca-gone");
}

TEST(Metrics, PreviousTotalsCoverThePeriodJustBefore) {
    // d7 on 10 March: the period starts on 3 March, the one before on 24 February.
    const Metrics m = metricsOn(kMar10, Range::d7,
                                revenueSnapshot({
                                    revenueDay(QDate(2025, 2, 23), "ca-notes", 1000),
                                    revenueDay(QDate(2025, 2, 24), "ca-notes", 1, 1, 1, 1),
                                    revenueDay(QDate(2025, 3, 2), "ca-orphan", 2, 2, 2, 2),
                                    revenueDay(QDate(2025, 3, 3), "ca-notes", 500),
                                }));
    EXPECT_EQ(m.previousTotals(), (RevenueTotals{3, 3, 3, 3}));
    EXPECT_EQ(metricsOn(kMar10, Range::d7, revenueSnapshot({})).previousTotals(), RevenueTotals{});
}

TEST(Metrics, DailyEarningsAreZeroFilled) {
    using Series = std::vector<std::pair<QDate, double>>;
    const auto days = [](QDate from, std::vector<double> values) {
        Series s;
        for (const double v : values) {
            s.emplace_back(from, v);
            from = from.addDays(1);
        }
        return s;
    };
    const QDate mar3(2025, 3, 3);
    const auto rows = std::vector<RevenueDay>{
        revenueDay(QDate(2025, 3, 1), "ca-notes", 50), // before the period
        revenueDay(QDate(2025, 3, 4), "ca-notes", 1),  revenueDay(QDate(2025, 3, 4), "ca-orphan", 2),
        revenueDay(QDate(2025, 3, 6), "ca-tasks", 4),  revenueDay(QDate(2025, 3, 8), "ca-notes", 0.5),
    };
    const Metrics m = metricsOn(kMar10, Range::d7, revenueSnapshot(rows));
    // Up to the last AdMob day of the snapshot, 8 March.
    EXPECT_EQ(m.dailyEarnings(), days(mar3, {0, 3, 0, 4, 0, 0.5}));
    EXPECT_EQ(m.dailyEarnings("com.notes"), days(mar3, {0, 1, 0, 0, 0, 0.5}));
    EXPECT_EQ(m.dailyEarnings("com.none"), days(mar3, {0, 0, 0, 0, 0, 0}));

    // Without revenue, up to today.
    const Metrics empty = metricsOn(kMar10, Range::d7, revenueSnapshot({}));
    EXPECT_EQ(empty.dailyEarnings("com.notes"), days(mar3, {0, 0, 0, 0, 0, 0, 0, 0}));

    // Rows after today stop the zeros at today and still count on their own days.
    const Metrics future =
        metricsOn(kMar10, Range::d7, revenueSnapshot({revenueDay(QDate(2025, 3, 12), "ca-notes", 7)}));
    Series expected = days(mar3, {0, 0, 0, 0, 0, 0, 0, 0});
    expected.emplace_back(QDate(2025, 3, 12), 7);
    EXPECT_EQ(future.dailyEarnings(), expected);
}

TEST(Metrics, CopiesOutliveTheOriginal) {
    std::optional<Metrics> original;
    original.emplace(revenueSnapshot({revenueDay(QDate(2025, 3, 4), "ca-tasks", 2)}), Range::d7,
                     OrderedMap<AppStatus>{}, clockAt(kMar10));
    const Metrics copy = *original;
    original.reset();
    EXPECT_EQ(copy.revenueFor("com.tasks").earnings, 2);
}
