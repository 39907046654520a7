/*
 * Turns metrics and reviews into CSV text and suggests names for the files. Each table builder
 * collects rows of CsvValue under a header row and hands them to csv(), which passes every cell
 * through csvField() for the formula guard and the quoting. Decimals are already text by then,
 * made by num(), while integers stay integers until csvField(). A figure that is absent travels as
 * none and ends as an empty field, so it can be told from a real 0.
 */
#include "present/CsvExport.h"

#include "present/Stability.h"
#include "present/StatusInfo.h"

#include <charconv>
#include <map>

namespace {
// A fraction to per cent, none staying none: 0.0123 becomes 1.23.
std::optional<double> percent(std::optional<double> rate) {
    if (!rate) return std::nullopt;
    return *rate * 100;
}

CsvValue count(std::optional<std::int64_t> n) {
    if (!n) return std::monostate{};
    return *n;
}

// What one day of the daily file gathers from the three series.
struct Day {
    // Each part is set only when its series has the day; the cells of the others stay empty.
    std::optional<InstallDay> installs;
    std::optional<VitalsDay> vitals;
    std::optional<double> earnings;
};
} // namespace

std::string num(std::optional<double> value, int digits) {
    if (!value) return {};
    char buf[400]; // the longest fixed form of a double with a few decimals
    // to_chars ignores the locale, which keeps the point a point in every language: 3.14159 with 2
    // digits gives 3.14.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *value, std::chars_format::fixed, digits);
    // A number too long for the buffer becomes an empty field, not a cut one.
    if (ec != std::errc()) return {};
    return std::string(buf, end);
}

namespace {
// Plain decimals as `num` writes them: -12.50 is a number, not a formula.
bool plainNumber(std::string_view text) {
    // Digits are required before the point and, if there is one, after it: "7" and "-12.50" pass,
    // while "-", "-.5", "5." and "1e5" do not.
    size_t i = text.starts_with('-') ? 1 : 0;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == digits) return false;
    if (i < text.size() && text[i] == '.') {
        const size_t point = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == point) return false;
    }
    return i == text.size();
}

// Spreadsheets run a cell that starts with one of these as a formula; a leading apostrophe keeps it text.
bool readAsFormula(std::string_view text) {
    // So "-5" stays as it is, but "-5+A1" and "+5" get the apostrophe, since a leading plus is not
    // a form `num` writes.
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos &&
           !plainNumber(text);
}
} // namespace

std::string csvField(const CsvValue& value) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    const auto* given = std::get_if<std::string>(&value);
    if (!given) return {};
    // The apostrophe is added before the quoting test and so lands inside the quotes: =A1,"x" is
    // written as "'=A1,""x""".
    const std::string text = readAsFormula(*given) ? "'" + *given : *given;
    if (text.find_first_of("\",\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csv(const std::vector<CsvRow>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out += ',';
            out += csvField(row[i]);
        }
        out += "\r\n";
    }
    return out;
}

namespace {
// The id comes from a store; only the characters of real package names and App Store ids may reach a file
// name, so a forged one cannot point the dialog into another folder.
std::string safeId(std::string id) {
    // Works byte by byte, so a letter outside ASCII leaves one underscore for each of its UTF-8
    // bytes: "a/ü" becomes "a___".
    for (char& c : id) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == '_' || c == '-';
        if (!kept) c = '_';
    }
    return id;
}

// An absent text and an empty one both end as an empty field. The view is copied, as CsvValue owns
// its text.
CsvValue optionalText(std::optional<std::string_view> s) {
    return s ? CsvValue(std::string(*s)) : CsvValue();
}
} // namespace

std::string csvFileName(const std::optional<std::string>& packageName, QDate today) {
    if (!packageName) return "tallymere-uygulamalar-" + dayKey(today) + ".csv";
    return "tallymere-" + safeId(*packageName) + "-" + dayKey(today) + ".csv";
}

std::string reviewsCsvFileName(const std::optional<std::string>& packageName, QDate today) {
    if (!packageName) return "tallymere-yorumlar-" + dayKey(today) + ".csv";
    return "tallymere-" + safeId(*packageName) + "-yorumlar-" + dayKey(today) + ".csv";
}

std::string reviewsCsv(const ReviewPool& pool, const std::vector<ReviewPool::Ref>& rows) {
    std::vector<CsvRow> out;
    out.reserve(rows.size() + 1);
    // Header and cells are matched by position alone: a column added here needs its cell at the
    // same place in the row below.
    out.push_back({"app", "package", "store", "review_id", "date", "stars", "author", "language", "country",
                   "version", "text", "reply", "reply_date"});
    for (const ReviewPool::Ref ref : rows) {
        const AppData& app = pool.app(ref);
        const Review& r = pool.review(ref);
        out.push_back({app.app.title, app.app.packageName,
                       app.app.platform == StorePlatform::ios ? "app_store" : "google_play",
                       std::string(r.id()), r.time().toUtc().iso(), std::int64_t{r.stars()},
                       std::string(r.author()), optionalText(reviewLanguage(app, r)),
                       optionalText(reviewCountry(app, r)), optionalText(r.appVersion()),
                       std::string(r.text()), optionalText(r.reply()),
                       r.replyTime() ? CsvValue(r.replyTime()->toUtc().iso()) : CsvValue()});
    }
    return csv(out);
}

std::string appsCsv(const Metrics& metrics) {
    const std::string& cur = metrics.snapshot().currency;
    std::vector<CsvRow> rows;
    // The currency stands in the column names because the cells are bare numbers.
    rows.push_back({"app", "package", "status", "earnings_" + cur, "impressions", "ecpm_" + cur, "installs",
                    "active_devices", "crash_rate_pct", "anr_rate_pct", "avg_stars"});
    for (const auto& app : metrics.snapshot().apps) {
        const RevenueTotals t = metrics.revenueFor(app.app.packageName);
        // Earnings per thousand impressions: 5.00 over 2,000 impressions is 2.50. Without
        // impressions there is nothing to divide by and the field stays empty.
        const std::optional<double> ecpm =
            t.impressions == 0 ? std::nullopt
                               : std::optional(t.earnings / static_cast<double>(t.impressions) * 1000);
        // An app with no install days at all gets an empty installs field; one whose days all lie
        // before the period gets 0.
        rows.push_back({app.app.title, app.app.packageName, statusInfo(metrics.status(app)).label,
                        num(t.earnings), t.impressions, num(ecpm),
                        app.installs.isEmpty() ? CsvValue{} : CsvValue{metrics.installSum(app)},
                        count(metrics.activeDevices(app)), num(percent(metrics.crashRate(app)), 3),
                        num(percent(metrics.anrRate(app)), 3), num(metrics.avgStars(app), 1)});
    }
    return csv(rows);
}

std::string dailyCsv(const Metrics& metrics, const AppData& app) {
    std::map<std::string, Day> days; // day keys sort as dates
    // operator[] makes the entry when a day is first met, so the rows are the union of the three
    // series.
    for (const auto& d : metrics.installs(app))
        days[dayKey(d.day)].installs = d;
    for (const auto& d : metrics.vitals(app))
        days[dayKey(d.day)].vitals = d;
    // This series has an entry for each date it spans, 0 where nothing was earned, so days without
    // installs or vitals get rows too.
    for (const auto& [day, earnings] : metrics.dailyEarnings(app.app.packageName))
        days[dayKey(day)].earnings = earnings;

    const std::string& cur = metrics.snapshot().currency;
    std::vector<CsvRow> rows;
    rows.push_back({"date", "earnings_" + cur, "installs", "uninstalls", "active_devices", "crash_rate_pct",
                    "anr_rate_pct"});
    for (const auto& [key, day] : days) {
        const auto& in = day.installs;
        const auto& v = day.vitals;
        // A day with vitals may still have no rate; either way the cell is empty.
        const auto crash = v ? dayCrashRate(*v) : std::nullopt;
        const auto anr = v ? dayAnrRate(*v) : std::nullopt;
        // std::optional gives both branches of each conditional one type; a plain integer and
        // nullopt have none in common.
        rows.push_back({key, num(day.earnings), count(in ? std::optional(in->installs) : std::nullopt),
                        count(in ? std::optional(in->uninstalls) : std::nullopt),
                        count(in ? std::optional(in->active) : std::nullopt), num(percent(crash), 3),
                        num(percent(anr), 3)});
    }
    return csv(rows);
}
