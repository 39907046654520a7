#include "present/CsvExport.h"
#include "present/MetricsFixtures.h"
#include "support/ScopedLang.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {
const QDate kMar10(2025, 3, 10);

QDate mar(int day) {
    return QDate(2025, 3, day);
}
} // namespace

TEST(Csv, FieldsAreQuotedOnlyWhenNeeded) {
    struct Case {
        CsvValue value;
        const char* expected;
    };
    const Case cases[] = {
        {std::string("Notes"), "Notes"},
        {std::string("Notes, Tasks"), "\"Notes, Tasks\""},
        {std::string("Say \"Hi\""), "\"Say \"\"Hi\"\"\""},
        {std::string("two\nlines"), "\"two\nlines\""},
        {std::string("cr\r"), "\"cr\r\""},
        {std::string("Çiçek ☀ ok"), "Çiçek ☀ ok"},
        {std::string(), ""},
        {std::int64_t{-1234567}, "-1234567"},
        {std::monostate{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvField(c.value), c.expected);
}

TEST(Csv, TextThatASpreadsheetWouldRunStaysText) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"=HYPERLINK(\"http://x\",\"Hi\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"Hi\"\")\""},
        {"+1+cmd", "'+1+cmd"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab", "'\tTab"},
        {"\r=1", "\"'\r=1\""},
        {"-", "'-"},
        {"Notes = good", "Notes = good"},
        // What num writes stays a number.
        {"-12.50", "-12.50"},
        {"-3", "-3"},
        {"-1.", "'-1."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvField(std::string(c.text)), c.expected) << c.text;
}

TEST(Csv, NumbersArePlainFixedPointInEitherLanguage) {
    for (const auto lang : {AppLang::tr, AppLang::en}) {
        const ScopedLang language(lang);
        EXPECT_EQ(num(1234.5), "1234.50");
        EXPECT_EQ(num(1234567.891, 2), "1234567.89");
        EXPECT_EQ(num(0.0109 * 100, 3), "1.090");
        EXPECT_EQ(num(4.25, 1), "4.2"); // the double below 4.25 is exact: ties go to even
        EXPECT_EQ(num(4.0, 1), "4.0");
        EXPECT_EQ(num(0), "0.00");
        EXPECT_EQ(num(std::nullopt), "");
    }
}

TEST(Csv, RowsEndInCrlf) {
    EXPECT_EQ(csv({{std::string("a"), std::int64_t{1}, std::monostate{}}, {std::string("b,c")}}),
              "a,1,\r\n\"b,c\"\r\n");
    EXPECT_EQ(csv({}), "");
}

namespace {
Snapshot appsSnapshot() {
    AppData notes = app("com.notes", "Notes, Tasks");
    notes.status = AppStatus::live;
    notes.installs = {installDay(mar(4), 10, 2, 500)};
    notes.vitals = {VitalsDay{mar(5), 0.02, 0.0123, 0.009, 0.004, 10}};
    notes.reviews = {review(DateTime::localFromWall(mar(5), 9, 0, 0), 4),
                     review(DateTime::localFromWall(mar(6), 9, 0, 0), 5)};
    AppData hi = app("com.hi", "Say \"Hi\"");
    hi.status = AppStatus::pending;
    AppData sky = app("123456", "Sky");
    sky.app.platform = StorePlatform::ios;
    sky.status = AppStatus::live;
    sky.installs = {installDay(mar(4), 7)};
    return snapshotOf({notes, hi, sky}, {{"ca-notes", "Notes", "com.notes"}, {"ca-sky", "Sky", "123456"}},
                      {revenueDay(mar(5), "ca-notes", 1.5), revenueDay(mar(6), "ca-sky", 2.5, 1000)}, "EUR");
}
} // namespace

TEST(Csv, AllAppsFile) {
    const Metrics m(appsSnapshot(), Range::d7, {{"com.hi", AppStatus::rejected}}, clockAt(kMar10));
    ScopedLang lang(AppLang::en);
    EXPECT_EQ(appsCsv(m), "app,package,status,earnings_EUR,impressions,ecpm_EUR,installs,active_devices,"
                          "crash_rate_pct,anr_rate_pct,avg_stars\r\n"
                          "\"Notes, Tasks\",com.notes,Live,1.50,0,,10,500,1.230,0.400,4.5\r\n"
                          "\"Say \"\"Hi\"\"\",com.hi,Rejected,0.00,0,,,,,,\r\n"
                          "Sky,123456,Live,2.50,1000,2.50,7,0,,,\r\n");
    lang.set(AppLang::tr);
    EXPECT_NE(appsCsv(m).find("com.notes,Yayında,1.50"), std::string::npos);

    const Metrics empty(snapshotOf({}), Range::d7, {}, clockAt(kMar10));
    EXPECT_EQ(appsCsv(empty), "app,package,status,earnings_USD,impressions,ecpm_USD,installs,active_devices,"
                              "crash_rate_pct,anr_rate_pct,avg_stars\r\n");
}

TEST(Csv, DailyFileJoinsInstallsVitalsAndEarnings) {
    AppData notes = app("com.notes", "Notes");
    notes.installs = {installDay(mar(2), 99, 9, 90), installDay(mar(3), 5, 1, 100),
                      installDay(mar(9), 6, 0, 110), installDay(mar(10), 2, 0, 111)};
    notes.vitals = {VitalsDay{mar(4), 0.01, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                    VitalsDay{mar(9), 0.02, 0.005, 0.003, 0.001, 50}};
    // The last AdMob day is yesterday, so today's row has installs but no earnings.
    const Metrics m(snapshotOf({notes}, {{"ca-notes", "Notes", "com.notes"}, {"ca-other", "Other", "x"}},
                               {revenueDay(mar(3), "ca-notes", 1.25), revenueDay(mar(9), "ca-notes", 0.5),
                                revenueDay(mar(9), "ca-other", 8)}),
                    Range::d7, {}, clockAt(kMar10));
    EXPECT_EQ(dailyCsv(m, notes),
              "date,earnings_USD,installs,uninstalls,active_devices,crash_rate_pct,anr_rate_pct\r\n"
              "2025-03-03,1.25,5,1,100,,\r\n"
              "2025-03-04,0.00,,,,1.000,\r\n"
              "2025-03-05,0.00,,,,,\r\n"
              "2025-03-06,0.00,,,,,\r\n"
              "2025-03-07,0.00,,,,,\r\n"
              "2025-03-08,0.00,,,,,\r\n"
              "2025-03-09,0.50,6,0,110,0.500,0.100\r\n"
              "2025-03-10,,2,0,111,,\r\n");
}

TEST(Csv, DailyFileWithoutAdMobDataCoversThePeriodToToday) {
    const AppData bare = app("com.bare");
    const Metrics m(snapshotOf({bare}), Range::d7, {}, clockAt(kMar10));
    std::string expected =
        "date,earnings_USD,installs,uninstalls,active_devices,crash_rate_pct,anr_rate_pct\r\n";
    for (int day = 3; day <= 10; ++day)
        expected += dayKey(mar(day)) + ",0.00,,,,,\r\n";
    EXPECT_EQ(dailyCsv(m, bare), expected);
}

TEST(Csv, SuggestedFileNamesKeepAStoreIdInsideItsName) {
    EXPECT_EQ(csvFileName(std::nullopt, kMar10), "tallymere-uygulamalar-2025-03-10.csv");
    EXPECT_EQ(csvFileName("com.acme.notes_2", kMar10), "tallymere-com.acme.notes_2-2025-03-10.csv");
    EXPECT_EQ(csvFileName("1234567890", kMar10), "tallymere-1234567890-2025-03-10.csv");
    // An id from a forged answer cannot lead the dialog into another folder.
    EXPECT_EQ(csvFileName("../../.ssh/x\\y", kMar10), "tallymere-.._.._.ssh_x_y-2025-03-10.csv");
}
