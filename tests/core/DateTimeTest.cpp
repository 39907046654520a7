#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <ctime>
#include <thread>

namespace {
constexpr std::int64_t kS = 1'000'000;
}

TEST(DateTime, ParsesIsoFormsToTheRightInstant) {
    struct Case {
        const char* text;
        std::int64_t utcMicros;
        bool utc;
    };
    // 2025-03-07 is winter time in Berlin (+01:00), 2025-07-01 summer time (+02:00).
    const Case cases[] = {
        {"2025-03-07T10:00:00Z", 1741341600 * kS, true},
        {"2025-03-07T10:00:00.123Z", 1741341600 * kS + 123000, true},
        {"2025-03-07T10:00:00.123456Z", 1741341600 * kS + 123456, true},
        {"2025-03-07T10:00:00.1234567Z", 1741341600 * kS + 123456, true},
        {"2025-03-07T12:30:00+02:30", 1741341600 * kS, true},
        {"2025-03-07T05:00:00-0500", 1741341600 * kS, true},
        {"2025-03-07T11:00:00", 1741341600 * kS, false},
        {"2025-07-01T12:00:00.000", 1751364000 * kS, false},
        {"2025-03-07", 1741302000 * kS, false},
        {"20250307T110000", 1741341600 * kS, false},
    };
    for (const auto& c : cases) {
        const auto t = DateTime::parse(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->us, c.utcMicros) << c.text;
        EXPECT_EQ(t->utc, c.utc) << c.text;
    }
}

TEST(DateTime, RejectsWhatIsNotADate) {
    for (const char* bad :
         {"", "yesterday", "2025-13-01", "2025-02-29", "2025-03-07T", "2025-03-07T10:00:00X",
          "2025-03-07T25:00:00", "2025-3-7", "2025-03-07T10:00:00.Z", "2025-03-07 10:61"})
        EXPECT_FALSE(DateTime::parse(bad)) << bad;
    EXPECT_TRUE(DateTime::parse("2024-02-29"));
    EXPECT_TRUE(DateTime::parse("+012025-03-07T10:11:12Z"));
    EXPECT_FALSE(DateTime::parse("+583908-03-05T10:11:12Z")); // beyond what a moment can hold
}

TEST(DateTime, WritesThreeOrSixFractionDigitsAndZOnlyForUtc) {
    EXPECT_EQ(DateTime::fromUtcMicros(1741341600 * kS).iso(), "2025-03-07T10:00:00.000Z");
    EXPECT_EQ(DateTime::fromUtcMicros(1741341600 * kS + 5000).iso(), "2025-03-07T10:00:00.005Z");
    EXPECT_EQ(DateTime::fromUtcMicros(1741341600 * kS + 5).iso(), "2025-03-07T10:00:00.000005Z");
    EXPECT_EQ(DateTime::localFromMicros(1741341600 * kS).iso(), "2025-03-07T11:00:00.000");
    EXPECT_EQ(DateTime::localFromMicros(1751364000 * kS).iso(), "2025-07-01T12:00:00.000");
    EXPECT_EQ(DateTime::fromUtcMicros(0).iso(), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(DateTime::fromUtcMicros(-1).iso(), "1969-12-31T23:59:59.999999Z");
    // Years beyond four digits are written in the expanded form, which reads back.
    for (const char* far : {"+012025-03-07T10:11:12.000Z", "-000001-03-01T00:00:00.000Z"}) {
        const auto t = DateTime::parse(far);
        ASSERT_TRUE(t) << far;
        EXPECT_EQ(t->iso(), far);
    }
    EXPECT_EQ(dayKey(QDate(12025, 3, 7)), "+012025-03-07");
}

TEST(DateTime, LocalTimesRoundTripAcrossDaylightSavingChanges) {
    // Every quarter hour around the spring and autumn changes of 2025.
    for (std::int64_t start : {1743296400LL - 7200, 1761440400LL - 7200})
        for (std::int64_t s = start; s < start + 4 * 3600; s += 900) {
            const auto t = DateTime::localFromMicros(s * kS + 250000);
            const auto back = DateTime::parse(t.iso());
            ASSERT_TRUE(back);
            // The repeated autumn hour reads back as one of its two instants.
            EXPECT_EQ(back->iso(), t.iso());
        }
}

TEST(DateTime, DayKeysAndCalendarDays) {
    EXPECT_EQ(dayKey(QDate(2025, 3, 7)), "2025-03-07");
    EXPECT_EQ(dayKey(QDate(987, 1, 2)), "0987-01-02");
    EXPECT_EQ(parseDay("2025-03-07"), QDate(2025, 3, 7));
    EXPECT_EQ(parseDay("2025-03-07T23:30:00Z"), QDate(2025, 3, 7)); // its date in its own zone
    EXPECT_EQ(parseDay("2025-03-07T23:30:00"), QDate(2025, 3, 7));
    EXPECT_FALSE(parseDay("2025-03-32"));
    // Beyond what a moment can hold: no day, and no crash.
    for (const char* bad : {"+999999-12-31T23:59:59Z", "-999999-01-01T00:00:00", "+999999-01-01"})
        EXPECT_FALSE(parseDay(bad)) << bad;
    // Texts count years from 0 (1 BC), QDate from -1: the same day either way.
    for (const char* early : {"0000-03-01", "-000001-12-31", "0001-01-01"}) {
        const auto day = parseDay(early);
        ASSERT_TRUE(day && day->isValid()) << early;
        EXPECT_EQ(dayKey(*day), early);
        EXPECT_EQ(DateTime::localMidnight(*day).date(), *day) << early;
    }
    EXPECT_EQ(parseDay("0000-12-31")->addDays(1), QDate(1, 1, 1));
    EXPECT_EQ(DateTime::localMidnight(QDate(2025, 3, 7)).iso(), "2025-03-07T00:00:00.000");
    EXPECT_EQ(DateTime::localMidnight(QDate(2025, 3, 7)).date(), QDate(2025, 3, 7));
}

TEST(DateTime, MidnightThatDaylightSavingSkipsIsTheFirstInstantOfTheDay) {
    // In these zones the clocks go from 00:00 straight to 01:00 on these days.
    const struct {
        const char* zone;
        QDate day;
    } cases[] = {{"Africa/Cairo", QDate(2023, 4, 28)},
                 {"Asia/Beirut", QDate(2024, 3, 31)},
                 {"America/Santiago", QDate(2024, 9, 8)}};
    const QByteArray before = qgetenv("TZ");
    for (const auto& c : cases) {
        qputenv("TZ", c.zone);
        tzset();
        // A thread of its own, so the offsets cached for the zone before are not used.
        std::thread([&c] {
            const DateTime midnight = DateTime::localMidnight(c.day);
            EXPECT_EQ(midnight.date(), c.day) << c.zone;
            EXPECT_EQ(midnight.addMicros(-1).date(), c.day.addDays(-1)) << c.zone;
            EXPECT_EQ(midnight.iso(), dayKey(c.day) + "T01:00:00.000") << c.zone;
            // The day after starts at its own midnight, 23 hours later.
            EXPECT_EQ(DateTime::localMidnight(c.day.addDays(1)).us - midnight.us, 23LL * 3600 * kS) << c.zone;
        }).join();
    }
    qputenv("TZ", before);
    tzset();
}
