#include "present/format.h"
#include "support/ScopedLang.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
constexpr auto tr = AppLang::tr;
constexpr auto en = AppLang::en;
} // namespace

TEST(Format, Integers) {
    struct Case {
        AppLang lang;
        std::optional<std::int64_t> n;
        const char16_t* expected;
    };
    const Case cases[] = {
        {tr, 1234567, u"1.234.567"}, {en, 1234567, u"1,234,567"}, {en, 999, u"999"},
        {en, -4200, u"-4,200"},      {tr, std::nullopt, u"—"},    {en, std::nullopt, u"—"},
    };
    for (const auto& c : cases) {
        const ScopedLang lang(c.lang);
        EXPECT_EQ(fmtInt(c.n), QString::fromUtf16(c.expected));
    }
}

TEST(Format, MoneyUsesOurSymbolsAndTheCurrencysDecimals) {
    struct Case {
        AppLang lang;
        const char* currency;
        double amount;
        const char16_t* expected;
    };
    const Case cases[] = {
        {en, "USD", 1234.56, u"$1,234.56"}, {tr, "TRY", 1234.56, u"₺1.234,56"},
        {tr, "USD", 1234.56, u"$1.234,56"}, {en, "TRY", 1234.56, u"₺1,234.56"},
        {en, "EUR", 0.5, u"€0.50"},         {tr, "GBP", 3, u"£3,00"},
        {en, "SEK", 3, u"SEK 3.00"},        {tr, "SEK", 3, u"SEK 3,00"},
        {en, "JPY", 1234, u"JPY 1,234"},    {en, "USD", -5, u"-$5.00"},
        {en, "USD", 0.004, u"$0.00"},       {en, "USD", NAN, u"—"},
    };
    for (const auto& c : cases) {
        const ScopedLang lang(c.lang);
        EXPECT_EQ(fmtMoney(c.currency, c.amount), QString::fromUtf16(c.expected))
            << c.currency << " " << c.amount;
    }
}

TEST(Format, PercentagesKeepAPointInBothLanguages) {
    struct Case {
        AppLang lang;
        std::optional<double> x;
        int digits;
        const char* expected;
    };
    const Case cases[] = {
        {tr, 0.0109, 2, "%1.09"},   {en, 0.0109, 2, "1.09%"}, {en, 0.125, 1, "12.5%"},
        {tr, 0.125, 1, "%12.5"},    {en, 0.5, 0, "50%"},      {en, 0, 2, "0.00%"},
        {tr, std::nullopt, 2, "—"}, {en, INFINITY, 1, "—"},
    };
    for (const auto& c : cases) {
        const ScopedLang lang(c.lang);
        EXPECT_EQ(fmtPct(c.x, c.digits), QString::fromUtf8(c.expected));
    }
    const ScopedLang lang(en);
    EXPECT_EQ(fmtPct(0.0047), "0.47%"); // two digits unless told
}

TEST(Format, DatesInTheLanguageAndTheMomentsOwnZone) {
    const DateTime afternoon = DateTime::localFromWall(QDate(2025, 3, 7), 14, 5, 0);
    // 23:30 UTC on 6 October is 01:30 on 7 October in Berlin; a UTC moment is shown as UTC until converted.
    const DateTime utcNight = DateTime::fromUtcMicros(DateTime::parse("2025-10-06T23:30:00Z")->us);
    struct Case {
        AppLang lang;
        QString date, dateTime, day, utc, utcDay, utcInLocal;
    };
    const Case cases[] = {
        {en, "7 Mar", "7 Mar 14:05", "7 Oct", "6 Oct 23:30", "6 Oct", "7 Oct 01:30"},
        {tr, "7 Mar", "7 Mar 14:05", "7 Eki", "6 Eki 23:30", "6 Eki", "7 Eki 01:30"},
    };
    for (const auto& c : cases) {
        const ScopedLang lang(c.lang);
        EXPECT_EQ(fmtDate(afternoon), c.date);
        EXPECT_EQ(fmtDateTime(afternoon), c.dateTime);
        EXPECT_EQ(fmtDate(QDate(2025, 10, 7)), c.day);
        EXPECT_EQ(fmtDateTime(utcNight), c.utc);
        EXPECT_EQ(fmtDate(utcNight), c.utcDay);
        EXPECT_EQ(fmtDateTime(utcNight.toLocal()), c.utcInLocal);
    }
    const ScopedLang lang(en);
    EXPECT_EQ(fmtDateTime(DateTime::localFromWall(QDate(2025, 12, 31), 23, 59, 59)), "31 Dec 23:59");
}

TEST(Format, CompactNumbers) {
    struct Case {
        AppLang lang;
        double n;
        const char16_t* expected;
    };
    const Case cases[] = {
        {en, 1234, u"1.2K"}, {en, 999, u"999"},         {en, 1'260'000, u"1.3M"},
        {en, 0, u"0"},       {tr, 1234, u"1,2\u00A0B"}, {en, NAN, u"—"},
    };
    for (const auto& c : cases) {
        const ScopedLang lang(c.lang);
        EXPECT_EQ(fmtCompact(c.n), QString::fromUtf16(c.expected)) << c.n;
    }
}
