#pragma once

#include "core/Records.h"

#include <QDate>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using CsvRow = std::vector<std::string>;

// The report's text as UTF-8: UTF-16LE after its byte order mark, otherwise UTF-8 (its mark dropped);
// malformed input becomes U+FFFD.
std::string decodeReport(std::string_view bytes);
// Rows of cells of a CSV text with double-quote quoting, every cell kept; rows whose cells are all empty are
// left out. The report readers below keep only the cells of the columns they read.
std::vector<CsvRow> parseCsv(std::string_view text);
// Daily installs, uninstalls and active devices of an overview report, in file order.
std::vector<InstallDay> parseOverviewCsv(std::string_view bytes);
// Installs summed per country over the days from `from` to `to`, with the active devices of each
// country's latest day, in order of first appearance.
std::vector<CountryInstalls> parseCountryCsv(std::string_view bytes, QDate from, QDate to);

// A sum of counts that stops at the largest value instead of wrapping on hostile reports.
inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}
