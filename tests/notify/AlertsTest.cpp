/*
 * Checks how two snapshots become alerts: `diffSnapshots` pairs apps by package and reports
 * changed status, new reviews and rates that have reached their threshold, while `recentRate`
 * averages the latest days. The helpers build small apps in which only the part under test
 * differs, and `diff` compares one app with its later self. Titles and bodies are compared word
 * for word, so `ScopedLang` fixes the language before alerts are made. Within an app the order is
 * status, reviews, crash rate, ANR rate.
 */
#include "notify/Alerts.h"
#include "support/ScopedLang.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures.
static void PrintTo(const Alert& a, std::ostream* os) {
    *os << "{" << a.title << " | " << a.body << " | " << a.packageName.value_or("(none)")
        << (a.aboutReviews ? " | reviews" : "") << "}";
}

namespace {
// A fixed day keeps the results independent of the real date.
const QDate kToday(2025, 3, 7);

// The default text matters: it shows up in the expected body when a single review is new, as in
// "★1 · ok".
Review review(std::string id, int stars, std::string text = "ok") {
    return Review(ReviewFields{.id = std::move(id), .author = "A", .stars = stars, .text = std::move(text)});
}

// Days ending today, newest last, all with the same users; a rate of none leaves the day without one.
std::vector<VitalsDay> crashDays(std::vector<std::optional<double>> rates,
                                 std::optional<std::int64_t> users = 100) {
    std::vector<VitalsDay> days;
    // Signed on purpose, since the day offsets below are zero or negative.
    const auto n = static_cast<qint64>(rates.size());
    // With three rates, i = 0 gives today - 2 and i = 2 gives today. `users` goes to every day
    // alike; tests that need different weights change the days afterwards.
    for (qint64 i = 0; i < n; ++i)
        days.push_back(
            {.day = kToday.addDays(i - n + 1), .userPerceivedCrashRate = rates[size_t(i)], .users = users});
    return days;
}

// The package name follows from the title, so two calls with the same title describe the same app
// before and after, and different titles describe different apps.
AppData app(std::string title, AppStatus status = AppStatus::live, std::vector<Review> reviews = {},
            std::vector<VitalsDay> vitals = {}) {
    return {.app = {.packageName = "com.example." + title, .title = title},
            .status = status,
            .vitals = std::move(vitals),
            .reviews = std::move(reviews)};
}

Snapshot snapshot(std::vector<AppData> apps) {
    return {.apps = std::move(apps)};
}

// Both sides should carry the same title; otherwise the app is not in both snapshots and nothing
// is reported.
std::vector<Alert> diff(const AppData& before, const AppData& after) {
    return diffSnapshots(snapshot({before}), snapshot({after}));
}

// Tells `recentRate` which of a day's rates to average.
std::optional<double> upCrash(const VitalsDay& d) {
    return d.userPerceivedCrashRate;
}
} // namespace

TEST(Alerts, ReleaseStateChanges) {
    struct Case {
        AppStatus from, to;
        AppLang lang;
        std::optional<Alert> expected;
    };
    const std::string pkg = "com.example.Notes";
    // Going live and leaving the store have wording of their own; other changes name both states,
    // old then new. An unknown status on either side gives no alert, as it does not show that
    // anything changed.
    const Case cases[] = {
        {AppStatus::pending, AppStatus::live, AppLang::en,
         Alert{"Notes is live 🎉", "The app now shows up on Google Play.", pkg}},
        {AppStatus::pending, AppStatus::live, AppLang::tr,
         Alert{"Notes yayında 🎉", "Uygulama artık Google Play'de görünüyor.", pkg}},
        {AppStatus::live, AppStatus::removed, AppLang::en,
         Alert{"Notes left the store", "It may be suspended or unpublished. Play Console → Policy status.",
               pkg}},
        {AppStatus::live, AppStatus::removed, AppLang::tr,
         Alert{"Notes mağazadan kalktı",
               "Askıya alınmış ya da yayından kaldırılmış olabilir. Play Console → Politika durumu.", pkg}},
        {AppStatus::testing, AppStatus::pending, AppLang::en,
         Alert{"Notes: status changed", "Testing → In review", pkg}},
        {AppStatus::live, AppStatus::rejected, AppLang::tr,
         Alert{"Notes: durum değişti", "Yayında → Reddedildi", pkg}},
        {AppStatus::unknown, AppStatus::live, AppLang::en, std::nullopt},
        {AppStatus::live, AppStatus::unknown, AppLang::en, std::nullopt},
        {AppStatus::draft, AppStatus::draft, AppLang::en, std::nullopt},
    };
    for (const auto& c : cases) {
        // Lasts for one round, so a Turkish case does not carry its language into the next.
        const ScopedLang lang(c.lang);
        const auto alerts = diff(app("Notes", c.from), app("Notes", c.to));
        const auto where = std::string(appStatusName(c.from)) + " to " + std::string(appStatusName(c.to));
        // An empty expectation means no alert at all, not merely a different one.
        if (!c.expected) {
            EXPECT_TRUE(alerts.empty()) << where;
            continue;
        }
        // Stops the test here when the count is wrong, since the next line reads the first
        // element.
        ASSERT_EQ(alerts.size(), 1u) << where;
        EXPECT_EQ(alerts[0], *c.expected) << where;
    }
}

TEST(Alerts, NewReviews) {
    const std::string long130(130, 'x'), ascii120(120, 'y');
    // "ğ" takes two bytes in UTF-8, so this is 130 characters in 260 bytes. The expected text
    // keeps the first 240 bytes, which are 120 whole letters; cutting at 120 bytes would keep only
    // 60.
    std::string turkish130;
    for (int i = 0; i < 130; ++i)
        turkish130 += "ğ";
    struct Case {
        const char* name;
        std::vector<Review> before, after;
        std::optional<Alert> expected;
    };
    const std::string pkg = "com.example.Notes";
    // Reviews are told apart by id, so neither a reply nor a new position makes an old one new. A
    // single new review shows its stars and text, while several show only their stars in the order
    // of the later list: b, c and d give "★5 ★1 ★4". Text of exactly 120 characters stays whole,
    // and a longer one is cut there and gets an ellipsis.
    const Case cases[] = {
        {"three new",
         {review("a", 3)},
         {review("a", 3), review("b", 5), review("c", 1), review("d", 4)},
         Alert{"Notes: 3 yeni yorum", "★5 ★1 ★4", pkg, true}},
        {"one new, text cut at 120",
         {},
         {review("b", 5, long130)},
         Alert{"Notes: 1 yeni yorum", "★5 · " + std::string(120, 'x') + "…", pkg, true}},
        {"one new of exactly 120",
         {},
         {review("b", 2, ascii120)},
         Alert{"Notes: 1 yeni yorum", "★2 · " + ascii120, pkg, true}},
        {"cut counts characters, not bytes",
         {},
         {review("b", 1, turkish130)},
         Alert{"Notes: 1 yeni yorum", "★1 · " + turkish130.substr(0, 240) + "…", pkg, true}},
        {"white space trimmed first",
         {},
         {review("b", 4, "  \n Great app \t\n")},
         Alert{"Notes: 1 yeni yorum", "★4 · Great app", pkg, true}},
        {"new one placed before old ones",
         {review("a", 3)},
         {review("z", 1), review("a", 3)},
         Alert{"Notes: 1 yeni yorum", "★1 · ok", pkg, true}},
        {"replied meanwhile is not new",
         {review("a", 3)},
         {[] { return review("a", 3).withReply("Thanks", std::nullopt); }()},
         std::nullopt},
        {"review gone", {review("a", 3)}, {}, std::nullopt},
    };
    // The title has one form in both languages.
    for (const AppLang lang : {AppLang::en, AppLang::tr}) {
        // The same expectations are used in both rounds, so a title that followed the language
        // would fail in one of them.
        const ScopedLang language(lang);
        for (const auto& c : cases) {
            const auto alerts =
                diff(app("Notes", AppStatus::live, c.before), app("Notes", AppStatus::live, c.after));
            if (!c.expected) {
                EXPECT_TRUE(alerts.empty()) << c.name;
                continue;
            }
            ASSERT_EQ(alerts.size(), 1u) << c.name;
            EXPECT_EQ(alerts[0], *c.expected) << c.name;
        }
    }
}

TEST(Alerts, RatesCrossingTheThreshold) {
    struct Case {
        const char* name;
        std::vector<VitalsDay> before, after;
        AppLang lang;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // The first argument is the user-perceived rate and the second the plain one; either may be
    // absent, which lets the cases show which of them is used.
    const auto anrDay = [](std::optional<double> up, std::optional<double> plain) {
        return VitalsDay{.day = kToday, .anrRate = plain, .userPerceivedAnrRate = up, .users = 10};
    };
    // Leaves the user-perceived rate and the user count unset, so the plain rate has to stand in
    // and the day still has to count.
    const auto crashPlain = [](double rate) { return VitalsDay{.day = kToday, .crashRate = rate}; };
    const std::pair<std::string, std::string> crashEn{"Notes: Crash rate above threshold",
                                                      "1.35% (Play threshold 1.09%). See the Stability tab."};
    // An alert needs a rate now at or above the threshold and an earlier one below it or absent.
    // So 0.0109 fires at 1.09% and 0.0108 does not, and going from 0.012 to 0.0135 is silent
    // because it was already above. In the ANR case the user-perceived 0.005 wins over the plain
    // 0.001, which alone would stay below 0.47%.
    const Case cases[] = {
        {"crossed upwards", crashDays({0.009}), crashDays({0.0135}), AppLang::en, {crashEn}},
        {"in Turkish",
         crashDays({0.009}),
         crashDays({0.0135}),
         AppLang::tr,
         {{"Notes: Çökme oranı eşiğin üstünde", "%1.35 (Play eşiği %1.09). Kararlılık sekmesine bak."}}},
        {"already above", crashDays({0.012}), crashDays({0.0135}), AppLang::en, {}},
        {"no vitals before", {}, crashDays({0.0135}), AppLang::en, {crashEn}},
        {"exactly at the threshold",
         crashDays({0.005}),
         crashDays({0.0109}),
         AppLang::en,
         {{"Notes: Crash rate above threshold", "1.09% (Play threshold 1.09%). See the Stability tab."}}},
        {"below", {}, crashDays({0.0108}), AppLang::en, {}},
        {"no vitals now", crashDays({0.005}), {}, AppLang::en, {}},
        {"crash rate when the user-perceived one is absent",
         {},
         {crashPlain(0.02)},
         AppLang::en,
         {{"Notes: Crash rate above threshold", "2.00% (Play threshold 1.09%). See the Stability tab."}}},
        {"ANR",
         {anrDay(0.004, std::nullopt)},
         {anrDay(0.005, 0.001)},
         AppLang::en,
         {{"Notes: ANR rate above threshold", "0.50% (Play threshold 0.47%). See the Stability tab."}}},
        {"ANR rate when the user-perceived one is absent",
         {},
         {anrDay(std::nullopt, 0.0047)},
         AppLang::tr,
         {{"Notes: ANR oranı eşiğin üstünde", "%0.47 (Play eşiği %0.47). Kararlılık sekmesine bak."}}},
        {"crash before ANR",
         {},
         {VitalsDay{.day = kToday, .userPerceivedCrashRate = 0.0135, .userPerceivedAnrRate = 0.01}},
         AppLang::en,
         {crashEn,
          {"Notes: ANR rate above threshold", "1.00% (Play threshold 0.47%). See the Stability tab."}}},
    };
    for (const auto& c : cases) {
        const ScopedLang lang(c.lang);
        // Status and reviews are the same on both sides, so any alert must come from the rates.
        const auto alerts =
            diff(app("Notes", AppStatus::live, {}, c.before), app("Notes", AppStatus::live, {}, c.after));
        // Also protects the indexing below. As the pairs are compared by position, crash has to
        // come before ANR.
        ASSERT_EQ(alerts.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < alerts.size(); ++i) {
            EXPECT_EQ(alerts[i].title, c.expected[i].first) << c.name;
            EXPECT_EQ(alerts[i].body, c.expected[i].second) << c.name;
            EXPECT_EQ(alerts[i].packageName, "com.example.Notes") << c.name;
            EXPECT_FALSE(alerts[i].aboutReviews) << c.name;
        }
    }
}

TEST(Alerts, OnlyAppsInBothInOrderOfNext) {
    const ScopedLang lang(AppLang::en);
    // This app changes in every way at once: status, one new review, and both rates from low or
    // absent to above their thresholds. It should give four alerts.
    const AppData bothBefore = app("Alpha", AppStatus::pending, {review("a", 5)}, crashDays({0.001}));
    const AppData bothAfter =
        app("Alpha", AppStatus::live, {review("a", 5), review("b", 2)},
            {VitalsDay{.day = kToday, .userPerceivedCrashRate = 0.02, .userPerceivedAnrRate = 0.01}});
    // An app first seen now, crashing and full of reviews, and one that went away: neither is reported.
    const AppData newcomer = app("Beta", AppStatus::removed, {review("x", 1)}, crashDays({0.5}));
    // Only in the earlier snapshot, so it has no later state to compare with.
    const AppData gone = app("Gamma", AppStatus::live);
    const AppData statusOnlyBefore = app("Delta", AppStatus::testing);
    const AppData statusOnlyAfter = app("Delta", AppStatus::draft);

    // Delta comes before Alpha in the earlier snapshot and after it in the later one, so the
    // expected order can only come from the later one.
    const auto alerts = diffSnapshots(snapshot({gone, statusOnlyBefore, bothBefore}),
                                      snapshot({bothAfter, newcomer, statusOnlyAfter}));
    std::vector<std::pair<std::string, std::optional<std::string>>> seen;
    for (const auto& a : alerts)
        seen.emplace_back(a.title, a.packageName);
    // The review title stays the same although the language is English; the other titles follow
    // the language.
    const decltype(seen) expected = {
        {"Alpha is live 🎉", "com.example.Alpha"},
        {"Alpha: 1 yeni yorum", "com.example.Alpha"},
        {"Alpha: Crash rate above threshold", "com.example.Alpha"},
        {"Alpha: ANR rate above threshold", "com.example.Alpha"},
        {"Delta: status changed", "com.example.Delta"},
    };
    EXPECT_EQ(seen, expected);
}

TEST(Alerts, RecentRate) {
    struct Case {
        const char* name;
        std::vector<VitalsDay> days;
        std::optional<double> expected;
    };
    // Eight days with the 0.5 on the oldest. The swaps move that day to index 5 and the newest to
    // index 1, so the seven latest must be chosen by date, not by position. Counting all eight
    // would give 0.57 / 8 = 0.07125 instead of 0.01.
    std::vector<VitalsDay> eightShuffled = crashDays({0.5, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01});
    std::swap(eightShuffled[0], eightShuffled[5]);
    std::swap(eightShuffled[1], eightShuffled[7]);
    // The newest day has no rate but still takes up one of the seven places, leaving six days of
    // 0.01. Reaching back for a replacement would bring in the 0.5 and give 0.56 / 7 = 0.08.
    std::vector<VitalsDay> newestEmpty = crashDays({0.5, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, std::nullopt});
    // The first day has no user count and weighs 1, the second weighs 3: (0.01 + 0.09) / 4 =
    // 0.025, where a plain mean would be 0.02.
    std::vector<VitalsDay> mixedWeights = crashDays({0.01, 0.03});
    mixedWeights[0].users.reset();
    mixedWeights[1].users = 3;
    // With all users 0 the weights add up to 0, and the answer is no rate rather than a division
    // by zero. An absent count differs from a count of 0: it weighs 1.
    const Case cases[] = {
        {"the eighth, older day does not count", eightShuffled, 0.01},
        {"a newest day without a value is not replaced by an older one", newestEmpty, 0.01},
        {"weighted by users, absent users weigh 1", mixedWeights, (0.01 + 0.03 * 3) / 4},
        {"all users 0", crashDays({0.02, 0.03}, 0), std::nullopt},
        {"no values", crashDays({std::nullopt, std::nullopt}), std::nullopt},
        {"no days", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto rate = recentRate(c.days, upCrash);
        // Both must have a value or both lack one, so the expected value can be read below once
        // `rate` is known to be set.
        ASSERT_EQ(rate.has_value(), c.expected.has_value()) << c.name;
        if (rate) {
            // Allows for the last few bits, as a weighted sum of such fractions need not be exact.
            EXPECT_DOUBLE_EQ(*rate, *c.expected) << c.name;
        }
    }
}
