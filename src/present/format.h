#pragma once

#include "core/DateTime.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

// Numbers, money, percentages and dates as the screens show them, in the locale of the language in force
// (tr_TR or en_US). A missing or non-finite value is "—".

// Makes the formatters of the language in force on this thread now, so that the first figures shown do not
// wait for them.
void prepareFormatters();
// Loads the locale data the formatters of every language are built from, on the thread that calls it: ICU
// keeps it for all threads, so a thread started with the app takes most of that cost off the first figures.
void warmFormatterData();

// Grouped decimal: 1.234.567 / 1,234,567.
QString fmtInt(std::optional<std::int64_t> n);
// The locale's currency pattern with the currency's usual decimals: ₺1.234,56 / $1,234.56; currencies
// without a symbol of their own show their code and a space: SEK 3.00.
QString fmtMoney(std::string_view currency, double amount);
// A fraction as a percentage with `digits` decimals and a point in both languages: %1.09 / 1.09%.
QString fmtPct(std::optional<double> x, int digits = 2);
// "d MMM": 7 Mar. A moment is shown in its own zone: a UTC one as UTC, a local one in local time; callers
// that want local time convert first (`toLocal()`). A day is shown as it is.
QString fmtDate(DateTime t);
QString fmtDate(QDate day);
// "d MMM HH:mm": 7 Mar 14:05.
QString fmtDateTime(DateTime t);
// Short compact form: 1.2K.
QString fmtCompact(double n);
// A language ("tr") or country ("TR") code by its name in the language in force: Türkçe / Turkish,
// Türkiye / Türkiye; the code itself when it names nothing known.
QString languageName(std::string_view code);
QString countryName(std::string_view code);
