/*
 * Parses tab-separated sales reports into download rows and sums cached rows into one app's
 * figures. Report text is split into lines and cells, columns are found through the header, and
 * unit counts become integers that later sums cap at the 64-bit limits. The cache is keyed by day
 * text: the fetch list compares those keys with `dayKey`, and `iosInstalls` reads them back with
 * `parseDay`, so both must agree on the format. The mapping of version states to an app status
 * stands apart from the reports. Nothing is kept between calls.
 */
#include "appstore/AppStoreRules.h"

#include "core/DateTime.h"
#include "core/TextUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

// The views point into `text`, which must outlive them. "a\r\nb\n" gives "a" and "b": the pair is
// one break, and a final break adds no empty line. Empty lines in between are kept.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Empty cells are kept so that positions still match the header; n tabs give n + 1 cells, and an
// empty line gives one empty cell.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    return cells;
}

// Rounded to the nearest integer, halves away from zero; 0 for text that is no finite number in range.
std::int64_t units(const std::string& cell) {
    std::string_view text = cell;
    // `from_chars` takes no leading plus, so one is dropped: "+5" gives 5. "+-5" keeps its plus
    // and therefore fails to 0.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return 0;
    const double rounded = std::round(value);
    constexpr double limit = 9.2e18; // below 2^63, so the conversion is defined
    return std::abs(rounded) < limit ? static_cast<std::int64_t>(rounded) : 0;
}

// Sums of many huge report cells must not overflow.
std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Two numbers can only overflow when their signs agree, so the sign of `b` alone tells which
    // limit was passed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

bool isDownload(std::string_view productType) {
    return productType == "1" || productType == "1F" || productType == "1T" || productType == "F1";
}

} // namespace

std::vector<IosSale> parseSalesReport(std::string_view text) {
    const auto lines = splitLines(text);
    if (lines.empty()) return {};
    const auto header = splitTabs(lines.front());
    // Header names must match exactly, and the first match wins; they are not trimmed, unlike the
    // data cells below.
    const auto column = [&header](std::string_view name) -> std::optional<size_t> {
        const auto it = std::find(header.begin(), header.end(), name);
        if (it == header.end()) return std::nullopt;
        return static_cast<size_t>(it - header.begin());
    };
    const auto type = column("Product Type Identifier");
    const auto unitsColumn = column("Units");
    const auto apple = column("Apple Identifier");
    const auto country = column("Country Code");
    // The country column is optional: without it rows still come back, with an empty country.
    // Without one of the other three the result is empty, not an error.
    if (!type || !unitsColumn || !apple) return {};

    std::vector<IosSale> sales;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (trimmed(lines[i]).empty()) continue;
        const auto cells = splitTabs(lines[i]);
        // A row shorter than the header reads as empty text in its missing cells. It is then
        // dropped when the type is missing, or counts 0 units when the units are.
        const auto cell = [&cells](std::optional<size_t> at) {
            return at && *at < cells.size() ? trimmed(cells[*at]) : std::string();
        };
        if (!isDownload(cell(type))) continue;
        sales.push_back({cell(apple), cell(country), units(cell(unitsColumn))});
    }
    return sales;
}

std::vector<QDate> salesDaysToFetch(const OrderedMap<SharedList<IosSale>>& cached, QDate from, QDate to) {
    std::unordered_set<std::string> have;
    for (const auto& entry : cached)
        have.insert(entry.first);
    std::vector<QDate> days;
    // The distance is 0 for `to` and 1 for the day before, so these two are listed even when
    // cached. With 8 to 10 March all cached, only the 9th and 10th are listed; `from` after `to`
    // lists nothing.
    for (QDate day = from; day <= to; day = day.addDays(1))
        if (day.daysTo(to) < 2 || !have.count(dayKey(day))) days.push_back(day);
    return days;
}

std::pair<std::vector<InstallDay>, std::vector<CountryInstalls>>
iosInstalls(const OrderedMap<SharedList<IosSale>>& sales, std::string_view appleId, QDate from, QDate to) {
    std::vector<InstallDay> days;
    std::vector<CountryInstalls> countries;
    for (const auto& [key, rows] : sales) {
        const auto day = parseDay(key);
        // Keys that are no day are skipped like days outside the range, both ends of which count.
        if (!day || *day < from || *day > to) continue;
        InstallDay total{*day};
        for (const IosSale& sale : rows) {
            if (sale.appleId != appleId) continue;
            total.installs = add(total.installs, sale.units);
            auto it = std::find_if(countries.begin(), countries.end(),
                                   [&sale](const CountryInstalls& c) { return c.country == sale.country; });
            // The insertion may move the vector's elements, so `it` must take the returned
            // position before it is used.
            if (it == countries.end()) it = countries.insert(countries.end(), {sale.country});
            it->installs = add(it->installs, sale.units);
        }
        // Pushed even when no row matched the app, so that a day with a report but no downloads
        // shows as zero rather than as a gap.
        days.push_back(total);
    }
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.day < b.day; });
    // Countries with equal totals stay in the order in which they were first met.
    std::stable_sort(countries.begin(), countries.end(),
                     [](const auto& a, const auto& b) { return a.installs > b.installs; });
    return {std::move(days), std::move(countries)};
}

AppStatus statusFromAppStore(const std::vector<std::string>& states) {
    const auto any = [&states](std::initializer_list<std::string_view> names) {
        return std::any_of(states.begin(), states.end(), [&names](const std::string& s) {
            return std::find(names.begin(), names.end(), s) != names.end();
        });
    };
    // Reads the first state, so it may only be called after the check for an empty list.
    const auto newestIs = [&states](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), states.front()) != names.end();
    };
    // Any live version decides, whatever its place: a rejected update above a version on sale
    // still gives `live`. Only without one does the newest state count.
    if (any({"READY_FOR_SALE", "READY_FOR_DISTRIBUTION"})) return AppStatus::live;
    if (states.empty()) return AppStatus::draft;
    if (newestIs({"WAITING_FOR_REVIEW", "IN_REVIEW", "PENDING_APPLE_RELEASE", "PENDING_DEVELOPER_RELEASE",
                  "PROCESSING_FOR_APP_STORE", "PROCESSING_FOR_DISTRIBUTION", "WAITING_FOR_EXPORT_COMPLIANCE",
                  "ACCEPTED"}))
        return AppStatus::pending;
    if (newestIs({"REJECTED", "METADATA_REJECTED", "INVALID_BINARY", "NOT_APPLICABLE"}))
        return AppStatus::rejected;
    if (newestIs({"REMOVED_FROM_SALE", "DEVELOPER_REMOVED_FROM_SALE", "REPLACED_WITH_NEW_VERSION"}))
        return AppStatus::removed;
    // States not listed above, including ones unknown here, count as a draft.
    return AppStatus::draft;
}
