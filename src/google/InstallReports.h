#pragma once

#include "core/Records.h"

#include <QDate>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using CsvRow = std::vector<std::string>;

// A parsed Play statistics report: the trimmed header and the data rows after it.
struct Table {
    CsvRow header;
    std::vector<CsvRow> rows;

    // The first row is the header; an empty list gives an empty table.
    static Table of(std::vector<CsvRow> parsed);
    // The column of the first name found in the header, compared without regard to case.
    std::optional<std::size_t> col(std::initializer_list<std::string_view> names) const;
};

// The report's text as UTF-8: UTF-16LE after its byte order mark, otherwise UTF-8 (its mark dropped);
// malformed input becomes U+FFFD.
std::string decodeReport(std::string_view bytes);
// Rows of cells of a CSV text with double-quote quoting; rows whose cells are all empty are left out.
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
