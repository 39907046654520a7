/*
 * Fetches app lists, daily crash and ANR figures, error issues and report texts over HTTP and
 * turns the JSON into the program's records. Requests go through `get` or `post`, and both hand
 * the answer to `decode`, which raises `ApiError` for a status other than 200 and `FormatError`
 * for a body that is empty or no object. The parsers then read the document inside
 * `orFormatError`, so a value of the wrong kind also surfaces as `FormatError`. Daily rates need a
 * fixed order: a metric set's description is read first, because its freshness date limits the
 * query that follows.
 */
#include "google/VitalsSource.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "net/PathSegment.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

using JsonRead::Element;
using JsonRead::Object;

using JsonRead::field;
using JsonRead::textField;

namespace {

const char* const kMalformed = "The Play Developer Reporting API sent a malformed answer";

// The elements of an array member, each an object; missing or null is empty.
std::vector<Object> objects(Object o, std::string_view key) {
    std::vector<Object> out;
    const auto e = field(o, key);
    if (!e) return out;
    simdjson::dom::array a;
    // A member that is present but not an array is an error, unlike an absent one, which gives an
    // empty list.
    if (e->get_array().get(a)) JsonRead::invalid();
    for (Element item : a)
        out.push_back(JsonRead::object(item));
    return out;
}

// The range check comes before the casts to `int`, so a huge 64-bit value cannot be narrowed into
// a plausible date. `QDate` then rejects days the month lacks: 2023-02-29 passes the ranges but
// gives none.
std::optional<QDate> calendarDay(std::int64_t y, std::int64_t m, std::int64_t d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const QDate day(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
    if (!day.isValid()) return std::nullopt;
    return day;
}

// `year`, `month` and `day` of a date object, all required integers.
QDate dayOf(Object o) {
    auto number = [&](std::string_view key) {
        const auto e = field(o, key);
        if (!e) JsonRead::invalid();
        return JsonRead::integer(*e);
    };
    const auto day = calendarDay(number("year"), number("month"), number("day"));
    if (!day) JsonRead::invalid();
    return *day;
}

// `std::from_chars` takes a minus but no plus, so one leading plus is dropped first. The whole
// text must be used up: `+12` gives 12, while `12a`, an empty text and a number beyond 64 bits
// give none.
std::optional<std::int64_t> parseInteger(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// A count the API sends as a JSON string or as a number; 0 when absent or not an integer.
std::int64_t count(Object o, std::string_view key) {
    const auto e = field(o, key);
    if (!e) return 0;
    return parseInteger(JsonRead::anyText(*e)).value_or(0);
}

// Infinite or out-of-range figures would spoil the snapshot file, so they count as malformed.
double metricValue(Element v) {
    double d = 0;
    std::string_view s;
    // simdjson returns an error code that is zero on success, so this branch handles figures sent
    // as strings, such as `"0.0125"`, and the other one handles JSON numbers.
    if (!v.get_string().get(s)) {
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (error != std::errc() || end != s.data() + s.size() || s.empty()) JsonRead::invalid();
    } else {
        d = JsonRead::number(v);
    }
    // `std::from_chars` also accepts texts such as `inf` and `nan`, so a successful parse does not
    // yet prove a finite figure.
    if (!std::isfinite(d)) JsonRead::invalid();
    return d;
}

// Runs `f` at once and passes its result through; only `JsonRead::Invalid` is translated, other
// exceptions go on as they are. `f` is a plain function object, so any `co_await` has to be
// finished before this is called.
template <class F> auto orFormatError(F f) -> decltype(f()) {
    try {
        return f();
    } catch (const JsonRead::Invalid&) {
        throw FormatError(kMalformed);
    }
}

// The zone is part of the date object, so both ends of a query's timeline are days in Los Angeles
// rather than in UTC or local time.
void writeDay(JsonWriter& w, QDate day) {
    w.beginObject();
    w.key("year");
    w.integer(day.year());
    w.key("month");
    w.integer(day.month());
    w.key("day");
    w.integer(day.day());
    w.key("timeZone");
    w.beginObject();
    w.key("id");
    w.string("America/Los_Angeles");
    w.endObject();
    w.endObject();
}

// The body as UTF-8: converted from the character set its content type names, taken as it is otherwise.
QByteArray utf8Body(const HttpResponse& response) {
    static const QRegularExpression charset(QStringLiteral("charset=\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(QString::fromLatin1(response.header("Content-Type")));
    // A body already labelled UTF-8 skips the detour through `QString` and keeps its exact bytes.
    if (match.hasMatch() && match.captured(1).compare(QStringLiteral("utf-8"), Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid()) return QString(decoder.decode(response.body)).toUtf8();
    }
    return response.body;
}

} // namespace

VitalsSource::VitalsSource(HttpClient& client, std::string reportingBase)
    : client_(client), base_(std::move(reportingBase)) {}

// Strict mode does not repair bad characters, so `path` must arrive percent-encoded; the callers
// pass package names through `pathSegment` for this.
QUrl VitalsSource::url(const std::string& path) const {
    return QUrl(QString::fromStdString(base_ + "/v1beta1" + path), QUrl::StrictMode);
}

JsonDocument VitalsSource::decode(const HttpResponse& answer, const std::string& path) {
    const QByteArray body = utf8Body(answer);
    if (answer.status != 200) {
        // Prefers `error.message` from a JSON error body and falls back on the whole body when
        // that is missing or the body is no JSON. The text matters beyond display:
        // `freshnessEdgeFromError` searches the error's text for a date.
        std::string message;
        simdjson::dom::parser parser;
        simdjson::dom::object error;
        std::string_view text;
        if (!parser.parse(body.constData(), static_cast<size_t>(body.size()))["error"].get_object().get(
                error) &&
            !error["message"].get_string().get(text))
            message = std::string(text);
        else
            message = QString::fromUtf8(body).toStdString();
        throw ApiError(answer.status, path + ": " + message);
    }
    if (body.trimmed().isEmpty()) throw FormatError(kMalformed);
    JsonDocument doc(body);
    if (!doc.root().is_object()) throw FormatError(kMalformed);
    return doc;
}

// Names and values are percent-encoded one by one before being joined, so a `=` or `&` inside a
// value cannot split the query. The filter `errorIssueId = 7` is sent as `errorIssueId%20%3D%207`.
// `path` is taken by value and so survives the suspension until `decode` needs it for its error
// text.
QCoro::Task<JsonDocument> VitalsSource::get(std::string path, Query query) {
    HttpRequest request;
    request.url = url(path);
    QByteArray encoded;
    for (const auto& [key, value] : query) {
        if (!value) continue;
        if (!encoded.isEmpty()) encoded += '&';
        encoded += QUrl::toPercentEncoding(QString::fromStdString(key)) + '=' +
                   QUrl::toPercentEncoding(QString::fromStdString(*value));
    }
    if (!encoded.isEmpty()) request.url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    const HttpResponse response = co_await client_.send(std::move(request));
    co_return decode(response, path);
}

QCoro::Task<JsonDocument> VitalsSource::post(std::string path, std::string body) {
    HttpRequest request;
    request.method = "POST";
    request.url = url(path);
    request.headers.emplaceBack("content-type", "application/json");
    request.body = QByteArray::fromStdString(body);
    const HttpResponse response = co_await client_.send(std::move(request));
    co_return decode(response, path);
}

QCoro::Task<std::vector<PlayApp>> VitalsSource::apps() {
    std::vector<PlayApp> apps;
    std::optional<std::string> token;
    std::set<std::string> seen; // a token that comes back would page forever
    while (true) {
        // On the first round `token` is none, so `get` leaves `pageToken` out; later rounds send
        // the token of the page before.
        Query query{{"pageSize", "1000"}, {"pageToken", token}};
        std::string path = "/apps:search";
        const JsonDocument page = co_await get(std::move(path), std::move(query));
        token = orFormatError([&] {
            const Object root = JsonRead::object(page.root());
            for (Object a : objects(root, "apps")) {
                auto packageName = textField(a, "packageName");
                // An entry without a package name is skipped, while one without a display name
                // uses the package name as its title.
                if (!packageName) continue;
                auto title = textField(a, "displayName");
                apps.push_back(
                    {*packageName, title ? std::move(*title) : *packageName, StorePlatform::android, {}});
            }
            return textField(root, "nextPageToken");
        });
        // A missing or an empty token marks the last page.
        if (!token || token->empty()) break;
        if (!seen.insert(*token).second) throw FormatError(kMalformed);
    }
    // The lower-case titles are built once and sorted together with their indexes, which avoids a
    // conversion in each comparison. The apps are moved out only after the sort, and equal titles
    // keep the API's order.
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(apps.size());
    for (size_t i = 0; i < apps.size(); ++i)
        keys.emplace_back(QString::fromStdString(apps[i].title).toLower(), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PlayApp> sorted;
    sorted.reserve(apps.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(apps[k.second]));
    co_return sorted;
}

// Asks for the crash set and then the ANR set, and joins their rows by day. An error in either one
// fails the whole call; a day found in just one set is kept with the other set's figures left
// none.
QCoro::Task<std::vector<VitalsDay>> VitalsSource::rates(std::string packageName, QDate from, QDate to) {
    std::vector<std::string> crashMetrics{"crashRate", "userPerceivedCrashRate", "distinctUsers"};
    std::string crashSet = "crashRateMetricSet";
    const std::vector<VitalsDay> crash =
        co_await metricSet(packageName, std::move(crashSet), std::move(crashMetrics), from, to);
    std::vector<std::string> anrMetrics{"anrRate", "userPerceivedAnrRate"};
    std::string anrSet = "anrRateMetricSet";
    const std::vector<VitalsDay> anr =
        co_await metricSet(packageName, std::move(anrSet), std::move(anrMetrics), from, to);

    // The Julian day number as key makes the map iterate from oldest to newest, so the result
    // needs no sort.
    std::map<qint64, VitalsDay> byDay;
    // Fills gaps only, so the first value seen for a day wins. A crash row with `crashRate` 0.01
    // and an ANR row with `anrRate` 0.002 for the same day become one row with both figures.
    auto fill = [](auto& kept, const auto& later) {
        if (!kept) kept = later;
    };
    for (const auto* rows : {&crash, &anr})
        for (const VitalsDay& row : *rows) {
            auto [it, added] = byDay.try_emplace(row.day.toJulianDay(), row);
            if (added) continue;
            VitalsDay& kept = it->second;
            fill(kept.crashRate, row.crashRate);
            fill(kept.userPerceivedCrashRate, row.userPerceivedCrashRate);
            fill(kept.anrRate, row.anrRate);
            fill(kept.userPerceivedAnrRate, row.userPerceivedAnrRate);
            fill(kept.users, row.users);
        }
    std::vector<VitalsDay> days;
    days.reserve(byDay.size());
    for (auto& [key, day] : byDay)
        days.push_back(std::move(day));
    co_return days;
}

std::string VitalsSource::queryBody(QDate from, QDate end, const std::vector<std::string>& metrics) {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    w.key("timelineSpec");
    w.beginObject();
    w.key("aggregationPeriod");
    w.string("DAILY");
    w.key("startTime");
    writeDay(w, from);
    w.key("endTime");
    writeDay(w, end);
    w.endObject();
    w.key("metrics");
    w.beginArray();
    for (const auto& m : metrics)
        w.string(m);
    w.endArray();
    w.endObject();
    return out;
}

// Reads the set's description, cuts the range to the final data and queries the rows, with one
// retry if the API names an earlier freshness day in its refusal.
QCoro::Task<std::vector<VitalsDay>> VitalsSource::metricSet(std::string packageName, std::string setName,
                                                            std::vector<std::string> metrics, QDate from,
                                                            QDate to) {
    const std::string path = "/apps/" + pathSegment(packageName) + "/" + setName;
    std::string describePath = path;
    Query none;
    const JsonDocument description = co_await get(std::move(describePath), std::move(none));
    const std::optional<QDate> freshEnd = freshDailyEnd(description.root());
    // Without a known end of final data no query is sent, and the result is empty rather than an
    // error.
    if (!freshEnd) co_return std::vector<VitalsDay>{};
    // With `to` on 10 May and fresh data up to 8 May, `end` becomes 8 May. If `from` is 8 May or
    // later, the range is empty and the query is skipped.
    const QDate end = to > *freshEnd ? *freshEnd : to;
    if (!(from < end)) co_return std::vector<VitalsDay>{};

    std::optional<std::vector<VitalsDay>> rows;
    std::optional<QDate> edge;
    try {
        std::string queryPath = path + ":query";
        std::string body = queryBody(from, end, metrics);
        const JsonDocument answer = co_await post(std::move(queryPath), std::move(body));
        rows = parseMetricRows(answer.root());
    } catch (const ApiError& e) {
        edge = freshnessEdgeFromError(e);
        // A retry makes sense only if the named day shortens the range and still leaves some of
        // it. For 1 to 8 May, an edge of 7 May is retried; an edge of 8 May or 1 May rethrows the
        // original error.
        if (!edge || !(*edge < end) || !(from < *edge)) throw;
    }
    // The retry sits outside the handler because `co_await` is not allowed there. `edge` is set
    // whenever `rows` is still none, and a second failure goes straight to the caller.
    if (!rows) {
        std::string queryPath = path + ":query";
        std::string body = queryBody(from, *edge, metrics);
        const JsonDocument answer = co_await post(std::move(queryPath), std::move(body));
        rows = parseMetricRows(answer.root());
    }
    std::vector<VitalsDay> out = std::move(*rows);
    co_return out;
}

QCoro::Task<std::vector<ErrorIssue>> VitalsSource::issues(std::string packageName) {
    Query query{{"pageSize", "50"}};
    std::string path = "/apps/" + pathSegment(packageName) + "/errorIssues:search";
    const JsonDocument answer = co_await get(std::move(path), std::move(query));
    std::vector<ErrorIssue> issues = parseIssues(answer.root());
    // Sorts only within the one page fetched; issues with equal report counts keep the answer's
    // order.
    std::stable_sort(issues.begin(), issues.end(),
                     [](const ErrorIssue& a, const ErrorIssue& b) { return a.reports > b.reports; });
    co_return issues;
}

QCoro::Task<std::optional<std::string>> VitalsSource::sampleReport(std::string packageName,
                                                                   ErrorIssue issue) {
    // The filter limits the search to this issue and the page size to one report, so the first
    // element is all that is needed.
    Query query{{"pageSize", "1"}, {"filter", "errorIssueId = " + std::string(issue.shortId())}};
    std::string path = "/apps/" + pathSegment(packageName) + "/errorReports:search";
    const JsonDocument answer = co_await get(std::move(path), std::move(query));
    std::optional<std::string> text = orFormatError([&]() -> std::optional<std::string> {
        const auto reports = objects(JsonRead::object(answer.root()), "errorReports");
        if (reports.empty()) return std::nullopt;
        return textField(reports.front(), "reportText");
    });
    co_return text;
}

// Returns the end date of the first `DAILY` entry that has one. Entries of another period or
// without an end object are passed over, but a broken date inside the chosen entry raises
// `FormatError`.
std::optional<QDate> freshDailyEnd(simdjson::dom::element description) {
    return orFormatError([&]() -> std::optional<QDate> {
        const auto info = field(JsonRead::object(description), "freshnessInfo");
        if (!info) return std::nullopt;
        for (Object f : objects(JsonRead::object(*info), "freshnesses")) {
            const auto period = field(f, "aggregationPeriod");
            std::string_view name;
            if (!period || period->get_string().get(name) || name != "DAILY") continue;
            Object latest;
            const auto end = field(f, "latestEndTime");
            if (!end || end->get_object().get(latest)) continue;
            return dayOf(latest);
        }
        return std::nullopt;
    });
}

// Depends on the wording of the API's message: `at most the current freshness 2024-05-07` gives 7
// May 2024. Other wording, another status or an impossible day such as 2024-02-31 gives none, and
// `metricSet` then rethrows the error.
std::optional<QDate> freshnessEdgeFromError(const ApiError& error) {
    if (error.status() != 400) return std::nullopt;
    static const QRegularExpression edge(
        QStringLiteral("at most the current freshness ([0-9]{4})-([0-9]{2})-([0-9]{2})"));
    const auto match = edge.match(QString::fromStdString(error.text()));
    if (!match.hasMatch()) return std::nullopt;
    return calendarDay(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

std::vector<VitalsDay> parseMetricRows(simdjson::dom::element answer) {
    return orFormatError([&] {
        std::vector<VitalsDay> days;
        for (Object row : objects(JsonRead::object(answer), "rows")) {
            Object start;
            const auto startTime = field(row, "startTime");
            if (!startTime || startTime->get_object().get(start)) continue;
            // Collected by name first, as the metrics may come in any order; a repeated name keeps
            // its last value. `std::less<>` lets the lookup below use a `string_view` without
            // building a string.
            std::map<std::string, double, std::less<>> values;
            for (Object m : objects(row, "metrics")) {
                std::optional<Element> value;
                if (const auto decimal = field(m, "decimalValue"))
                    value = field(JsonRead::object(*decimal), "value");
                // A metric without a value is left out, so its figure ends up none rather than 0.
                if (!value) continue;
                const double v = metricValue(*value);
                const auto name = field(m, "metric");
                if (!name) JsonRead::invalid();
                values[JsonRead::text(*name)] = v;
            }
            auto get = [&](std::string_view name) -> std::optional<double> {
                const auto it = values.find(name);
                if (it == values.end()) return std::nullopt;
                return it->second;
            };
            VitalsDay day{dayOf(start),
                          get("crashRate"),
                          get("userPerceivedCrashRate"),
                          get("anrRate"),
                          get("userPerceivedAnrRate"),
                          std::nullopt};
            if (const auto users = get("distinctUsers")) {
                // `std::llround` has no defined result beyond the 64-bit range, which ends near
                // 9.22e18, so larger figures are refused before the conversion.
                if (std::fabs(*users) >= 9.2e18) JsonRead::invalid();
                day.users = std::llround(*users);
            }
            days.push_back(day);
        }
        return days;
    });
}

// Missing texts get defaults and missing counts become 0, so a sparse issue still yields an entry.
// `lastSeen` is assigned only when the answer has a time.
std::vector<ErrorIssue> parseIssues(simdjson::dom::element answer) {
    return orFormatError([&] {
        std::vector<ErrorIssue> issues;
        for (Object o : objects(JsonRead::object(answer), "errorIssues")) {
            ErrorIssue issue;
            issue.id = textField(o, "name").value_or("");
            issue.type = textField(o, "type").value_or("CRASH");
            issue.cause = textField(o, "cause").value_or("(bilinmiyor)");
            issue.location = textField(o, "location").value_or("");
            issue.reports = count(o, "errorReportCount");
            issue.users = count(o, "distinctUsers");
            if (const auto last = textField(o, "lastErrorReportTime"))
                issue.lastSeen = DateTime::parse(*last);
            issues.push_back(std::move(issue));
        }
        return issues;
    });
}
