/*
 * Plays the Play Developer Reporting API: app search, data freshness, daily crash and ANR metrics,
 * error issues and sample reports. Each handler has the token checked for the reporting scope and,
 * apart from the app search, then resolves the package; a check that fails has already answered.
 * Handlers keep nothing between requests: results are worked out from the catalog and the date,
 * and a client's place in a list travels in its page token. Each token names its list, so one list
 * refuses another's. Clients should read a metric set's freshness before querying it, since a
 * query that ends later is refused.
 */
#include "sandbox/ReportingService.h"

#include "sandbox/Catalog.h"
#include "sandbox/OAuthService.h"
#include "sandbox/Wire.h"

#include <httplib.h>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <regex>

namespace sandbox {

namespace {

constexpr const char* kJson = "application/json; charset=UTF-8";

constexpr std::string_view kNotFound = "Requested entity was not found.";

// Page tokens are opaque to clients; this one carries the offset of the next app.
constexpr std::string_view kPagePrefix = "apps-offset:";

// Accepts text only if all of it is a number: "", "+5", " 5" and "12x" fail, as does a value too
// large for int. Without a number or on overflow, out keeps its old value, so callers can preset a
// default; "12x" still sets it to 12.
bool parseInt(std::string_view text, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

ReportingService::ReportingService(const Catalog& catalog, const OAuthService& oauth)
    : catalog_(catalog), oauth_(oauth) {}

// The package group excludes the colon and the slash, which keeps suffixes such as :query out of
// the name. The same metric set path answers freshness to a GET and rows to a POST with :query;
// both handlers take the set's name from group 2.
void ReportingService::addRoutes(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    server.Get("/v1beta1/apps:search", [this](const Request& req, Response& res) { searchApps(req, res); });
    server.Get(R"(/v1beta1/apps/([^/:]+)/(crashRateMetricSet|anrRateMetricSet))",
               [this](const Request& req, Response& res) { metricSet(req, res); });
    server.Post(R"(/v1beta1/apps/([^/:]+)/(crashRateMetricSet|anrRateMetricSet):query)",
                [this](const Request& req, Response& res) { queryMetricSet(req, res); });
    server.Get(R"(/v1beta1/apps/([^/:]+)/errorIssues:search)",
               [this](const Request& req, Response& res) { searchIssues(req, res); });
    server.Get(R"(/v1beta1/apps/([^/:]+)/errorReports:search)",
               [this](const Request& req, Response& res) { searchReports(req, res); });
}

// The one handler without a package in its path: it lists the whole catalog, in the catalog's
// order.
void ReportingService::searchApps(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kReporting)) return;
    const std::vector<App>& apps = catalog_.apps();
    auto invalid = [&](std::string_view message) {
        res.status = 400;
        res.set_content(googleError(400, message), kJson);
    };
    // Absent and 0 both mean 50, and large sizes are cut, not refused: 2000 becomes 1000. Negative
    // numbers and text that is not a number get a 400.
    int pageSize = 50;
    if (req.has_param("pageSize")) {
        if (!parseInt(req.get_param_value("pageSize"), pageSize) || pageSize < 0)
            return invalid("Invalid value at 'page_size' (TYPE_INT32)");
        if (pageSize == 0) pageSize = 50;
        pageSize = std::min(pageSize, 1000);
    }
    int offset = 0;
    if (const std::string token = req.get_param_value("pageToken"); !token.empty()) {
        std::string decoded;
        // The tests run in order, each relying on the one before: the prefix must be there before
        // it is cut off. A position equal to the number of apps is allowed and gives an empty
        // page.
        if (!decodeBase64Url(token, decoded) || decoded.rfind(kPagePrefix, 0) != 0 ||
            !parseInt(std::string_view(decoded).substr(kPagePrefix.size()), offset) || offset < 0 ||
            offset > static_cast<int>(apps.size()))
            return invalid("Invalid page token.");
    }
    // With 120 apps and pages of 50, the pages cover 0 to 49, 50 to 99 and 100 to 119. The last
    // has end equal to the size, so no token follows.
    const int end = std::min(offset + pageSize, static_cast<int>(apps.size()));
    std::string items;
    for (int i = offset; i < end; ++i) {
        const App& app = apps[i];
        items += (items.empty() ? "" : ",") + std::string("{\"name\":") +
                 jsonQuote("apps/" + app.packageName) + ",\"packageName\":" + jsonQuote(app.packageName) +
                 ",\"displayName\":" + jsonQuote(app.displayName) + "}";
    }
    // Like Google's JSON mapping, empty lists and the last page's token are left out, not sent empty.
    std::string body;
    if (!items.empty()) body = "\"apps\":[" + items + "]";
    // The comma depends on whether apps were written, because either part can be missing.
    if (end < static_cast<int>(apps.size()))
        body += (body.empty() ? "" : ",") + std::string("\"nextPageToken\":") +
                jsonQuote(base64Url(std::string(kPagePrefix) + std::to_string(end)));
    res.set_content("{" + body + "}", kJson);
}

namespace {

// Daily figures are labelled with days in this zone, and queryMetricSet refuses queries in any
// other.
constexpr const char* kLosAngeles = "America/Los_Angeles";

// The metrics each set answers; the rolling ones are averaged over the days before.
const std::vector<std::string>& supportedMetrics(std::string_view set) {
    static const std::vector<std::string> crash = {"crashRate",
                                                   "crashRate7dUserWeighted",
                                                   "crashRate28dUserWeighted",
                                                   "userPerceivedCrashRate",
                                                   "userPerceivedCrashRate7dUserWeighted",
                                                   "userPerceivedCrashRate28dUserWeighted",
                                                   "distinctUsers"};
    static const std::vector<std::string> anr = {"anrRate",
                                                 "anrRate7dUserWeighted",
                                                 "anrRate28dUserWeighted",
                                                 "userPerceivedAnrRate",
                                                 "userPerceivedAnrRate7dUserWeighted",
                                                 "userPerceivedAnrRate28dUserWeighted",
                                                 "distinctUsers"};
    // Any other name falls to the ANR list, which is enough because the route patterns admit just
    // these two sets.
    return set == "crashRateMetricSet" ? crash : anr;
}

// Takes a name already stripped of its rolling suffix. Whatever is not one of the four rates
// yields the user count, so names must be checked against supportedMetrics first.
double metricOf(const sandbox::Vitals& v, std::string_view base) {
    if (base == "crashRate") return v.crashRate;
    if (base == "userPerceivedCrashRate") return v.userPerceivedCrashRate;
    if (base == "anrRate") return v.anrRate;
    if (base == "userPerceivedAnrRate") return v.userPerceivedAnrRate;
    return static_cast<double>(v.distinctUsers);
}

// Counts are rounded to whole numbers and rates get six decimals: 0.0123 becomes "0.012300".
std::string decimal(double value, bool whole) {
    char text[32];
    if (whole)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(std::llround(value)));
    else
        std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The zone is only a label; the day is not converted to it. metricSet relies on the opening brace
// being the first character.
std::string dateTime(sandbox::Day day, const char* zone) {
    const std::chrono::year_month_day ymd(day);
    return "{\"year\":" + std::to_string(static_cast<int>(ymd.year())) +
           ",\"month\":" + std::to_string(static_cast<unsigned>(ymd.month())) +
           ",\"day\":" + std::to_string(static_cast<unsigned>(ymd.day())) +
           ",\"timeZone\":{\"id\":" + jsonQuote(zone) + "}}";
}

// The freshest complete day: Play's daily vitals lag a day behind.
sandbox::Day freshnessEnd() {
    // metricSet announces this day and queryMetricSet enforces it, so both must keep using this
    // function. On 10 May it is 9 May.
    return sandbox::today() - std::chrono::days(1);
}

// Returns false only when the date itself cannot be read. Without a time zone in the request, zone
// keeps what the caller put there. simdjson's get returns an error code, so the negation means
// success.
bool readDay(simdjson::dom::element e, sandbox::Day& out, std::string& zone) {
    if (!readDate(e, out)) return false;
    std::string_view id;
    if (!e["timeZone"]["id"].get_string().get(id)) zone = std::string(id);
    return true;
}

// Writes what readPageToken reads back: "rows" and 1000 become the encoded form of "rows:1000".
std::string pageToken(std::string_view kind, int offset) {
    return base64Url(std::string(kind) + ":" + std::to_string(offset));
}

// The offset a page token carries, -1 when it is not one of ours.
int readPageToken(std::string_view kind, const std::string& token) {
    // No token means the first page.
    if (token.empty()) return 0;
    std::string decoded;
    int offset = -1;
    // The kind and its colon must match, so a token from "issues" is refused for "rows".
    if (!decodeBase64Url(token, decoded) || decoded.rfind(std::string(kind) + ":", 0) != 0 ||
        !parseInt(std::string_view(decoded).substr(kind.size() + 1), offset))
        return -1;
    // A token holding a negative number passes through as it is, so callers test for below 0, not
    // for -1.
    return offset;
}

} // namespace

void ReportingService::metricSet(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kReporting)) return;
    const sandbox::Profile* app = catalog_.appOf(req, res, kNotFound);
    if (!app) return;
    // Both periods report this day. For the hourly entry, an hours field is inserted right after
    // the opening brace of the date object, at index 1.
    const sandbox::Day end = freshnessEnd();
    // Hourly data come in UTC and a few hours later than the last daily point; listed first, as clients
    // must pick the daily one themselves.
    const std::string hourly = "{\"aggregationPeriod\":\"HOURLY\",\"latestEndTime\":" +
                               dateTime(end, "UTC").insert(1, "\"hours\":5,") + "}";
    // The daily entry carries the one zone queryMetricSet accepts, so its date can be passed on as
    // a query's end time.
    res.set_content("{\"name\":" + jsonQuote("apps/" + app->packageName + "/" + req.matches[2].str()) +
                        ",\"freshnessInfo\":{\"freshnesses\":[" + hourly +
                        ",{\"aggregationPeriod\":\"DAILY\",\"latestEndTime\":" + dateTime(end, kLosAngeles) +
                        "}]}}",
                    kJson);
}

// Goes through the request field by field and answers 400 at the first that fails; rows are
// computed only once the whole request has passed.
void ReportingService::queryMetricSet(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kReporting)) return;
    const sandbox::Profile* app = catalog_.appOf(req, res, kNotFound);
    if (!app) return;
    auto invalid = [&](const std::string& message) {
        res.status = 400;
        res.set_content(googleError(400, message), kJson);
    };
    // Owns the memory behind body and the string views taken from it, so it has to outlive them.
    simdjson::dom::parser parser;
    simdjson::dom::element body;
    if (parser.parse(req.body).get(body) || !body.is_object())
        return invalid("Invalid JSON payload received.");
    simdjson::dom::element timeline;
    if (body["timelineSpec"].get(timeline)) return invalid("'timeline_spec' field is required.");
    std::string_view period;
    if (timeline["aggregationPeriod"].get_string().get(period) || period != "DAILY")
        return invalid("'timeline_spec.aggregation_period' field must be DAILY for this request.");
    sandbox::Day from, to;
    // Preset, so a date without a time zone counts as Los Angeles; only another zone that is
    // spelled out is refused.
    std::string fromZone = kLosAngeles, toZone = kLosAngeles;
    if (!readDay(timeline["startTime"], from, fromZone))
        return invalid("'timeline_spec.start_time' field is invalid.");
    if (!readDay(timeline["endTime"], to, toZone))
        return invalid("'timeline_spec.end_time' field is invalid.");
    if (fromZone != kLosAngeles || toZone != kLosAngeles)
        return invalid("Time zone must be America/Los_Angeles for DAILY aggregation.");
    const sandbox::Day fresh = freshnessEnd();
    // The end may equal the freshest day but is itself left out of the rows. On 10 May the latest
    // end allowed is 9 May, and the last row is then 8 May.
    if (to > fresh)
        return invalid("'timeline_spec.end_date' field should be at most the current freshness " +
                       sandbox::isoDay(fresh) + " 00:00");
    // With the end left out, equal dates would cover no day, so they are refused as well.
    if (from >= to) return invalid("'timeline_spec.start_time' must be before 'timeline_spec.end_time'.");

    const std::string set = req.matches[2].str();
    const auto& supported = supportedMetrics(set);
    std::vector<std::string> metrics;
    simdjson::dom::array list;
    if (body["metrics"].get_array().get(list)) return invalid("'metrics' field is required.");
    // Names are copied out of the parsed body in the order asked. That order is kept in each row,
    // and a name given twice appears twice.
    for (auto m : list) {
        std::string_view name;
        if (m.get_string().get(name) ||
            std::find(supported.begin(), supported.end(), name) == supported.end())
            return invalid("Metric '" + std::string(name) + "' is not supported by " + set + ".");
        metrics.emplace_back(name);
    }
    if (metrics.empty()) return invalid("'metrics' field must not be empty.");
    int64_t pageSize = 1000;
    // The range is tested only when a number was read. A missing size, or one sent as a string,
    // leaves the default of 1000, which 0 also means.
    if (!body["pageSize"].get_int64().get(pageSize) && (pageSize < 0 || pageSize > 100000))
        return invalid("'page_size' must be between 0 and 100000.");
    if (pageSize == 0) pageSize = 1000;
    std::string_view token;
    int offset = 0;
    // A token that is missing or not a string leaves the offset at 0. Otherwise the decoded
    // position is assigned inside the condition, and a negative one is refused.
    if (!body["pageToken"].get_string().get(token) &&
        (offset = readPageToken("rows", std::string(token))) < 0)
        return invalid("Invalid page token.");

    // The span asked for is cut to the app's own, quietly: days outside it give no rows and no
    // error. The app's last day counts while the end asked for does not, hence the two different
    // comparisons.
    std::vector<sandbox::Day> days;
    for (sandbox::Day d = std::max(from, app->firstDay); d < to && d <= app->lastDay;
         d += std::chrono::days(1))
        days.push_back(d);
    // Added as 64-bit numbers and cut to the number of days before narrowing to int. An offset
    // past the last day gives no rows and no next token.
    const int end = static_cast<int>(std::min<int64_t>(offset + pageSize, static_cast<int64_t>(days.size())));
    std::string rows;
    for (int i = offset; i < end; ++i) {
        const sandbox::Vitals v = sandbox::vitals(*app, days[i]);
        std::string values;
        for (const std::string& metric : metrics) {
            double value;
            // Decides by the name alone: crashRate7dUserWeighted is rolling, crashRate is not.
            const bool rolling = metric.find("dUserWeighted") != std::string::npos;
            // Cuts at the first digit, so crashRate28dUserWeighted becomes crashRate. A name
            // without digits stays whole, because the search then returns npos.
            const std::string base = metric.substr(0, metric.find_first_of("0123456789"));
            if (rolling) {
                // Weighted by each day's users, as Google documents for the rolling rates.
                const int window = metric.find("28d") != std::string::npos ? 28 : 7;
                // The window ends with the row's own day and reaches back past the start of the
                // query, so a row's value does not depend on where the query begins. For two days,
                // 2% of 100 users and 1% of 300 give 5 / 400 = 0.0125, where a plain mean would
                // give 0.015.
                double sum = 0, weight = 0;
                for (int k = 0; k < window; ++k) {
                    const sandbox::Vitals past = sandbox::vitals(*app, days[i] - std::chrono::days(k));
                    sum += metricOf(past, base) * static_cast<double>(past.distinctUsers);
                    weight += static_cast<double>(past.distinctUsers);
                }
                // Days without users have no weight; if the whole window has none, the rate is 0
                // instead of a division by zero.
                value = weight > 0 ? sum / weight : 0;
            } else {
                value = metricOf(v, base);
            }
            // The value goes out as a string, the form of Google's Decimal type; only
            // distinctUsers is written without decimals.
            values += (values.empty() ? "" : ",") + std::string("{\"metric\":") + jsonQuote(metric) +
                      ",\"decimalValue\":{\"value\":" + jsonQuote(decimal(value, metric == "distinctUsers")) +
                      "}}";
        }
        rows += (rows.empty() ? "" : ",") + std::string("{\"aggregationPeriod\":\"DAILY\",\"startTime\":") +
                dateTime(days[i], kLosAngeles) + ",\"metrics\":[" + values + "]}";
    }
    std::string out;
    if (!rows.empty()) out = "\"rows\":[" + rows + "]";
    // Counts days, not metrics, so a page holds whole rows. A query over 30 days with pages of 20
    // gets a token for row 20, then a page of 10 without one.
    if (end < static_cast<int>(days.size()))
        out +=
            (out.empty() ? "" : ",") + std::string("\"nextPageToken\":") + jsonQuote(pageToken("rows", end));
    res.set_content("{" + out + "}", kJson);
}

void ReportingService::searchIssues(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kReporting)) return;
    const sandbox::Profile* app = catalog_.appOf(req, res, kNotFound);
    if (!app) return;
    int pageSize = 50;
    // The parse runs only when the parameter is present, so an absent one keeps 50.
    if (req.has_param("pageSize") && (!parseInt(req.get_param_value("pageSize"), pageSize) || pageSize < 0)) {
        res.status = 400;
        return res.set_content(googleError(400, "Invalid value at 'page_size' (TYPE_INT32)"), kJson);
    }
    pageSize = pageSize == 0 ? 50 : std::min(pageSize, 1000);
    const int offset = readPageToken("issues", req.get_param_value("pageToken"));
    const auto all = sandbox::issues(*app);
    // The token is decoded above but judged here, since its upper bound is the length of the list.
    // A position equal to that length gives an empty page.
    if (offset < 0 || offset > static_cast<int>(all.size())) {
        res.status = 400;
        return res.set_content(googleError(400, "Invalid page token."), kJson);
    }
    const int end = std::min(offset + pageSize, static_cast<int>(all.size()));
    const std::string prefix = "apps/" + app->packageName;
    std::string items;
    for (int i = offset; i < end; ++i) {
        const sandbox::Issue& issue = all[i];
        // Counts and version codes are quoted, as protobuf's JSON mapping does for 64-bit
        // integers. The sample's name ends in -1 and is built like the first report searchReports
        // gives for the issue, so clients can match the two.
        items += (items.empty() ? "" : ",") + std::string("{\"name\":") +
                 jsonQuote(prefix + "/errorIssues/" + issue.id) + ",\"type\":" + jsonQuote(issue.type) +
                 ",\"cause\":" + jsonQuote(issue.cause) + ",\"location\":" + jsonQuote(issue.location) +
                 ",\"errorReportCount\":" + jsonQuote(std::to_string(issue.reports)) +
                 ",\"distinctUsers\":" + jsonQuote(std::to_string(issue.users)) +
                 ",\"lastErrorReportTime\":" + jsonQuote(issue.lastReport) +
                 ",\"firstAppVersion\":{\"versionCode\":" + jsonQuote(std::to_string(issue.firstVersion)) +
                 "},\"lastAppVersion\":{\"versionCode\":" + jsonQuote(std::to_string(issue.lastVersion)) +
                 "},\"firstOsVersion\":{\"apiLevel\":\"28\"},\"lastOsVersion\":{\"apiLevel\":\"34\"}"
                 ",\"issueUri\":" +
                 jsonQuote("https://play.google.com/console/developers/app/vitals/crashes/" + issue.id) +
                 ",\"sampleErrorReports\":[" + jsonQuote(prefix + "/errorReports/" + issue.id + "-1") + "]}";
    }
    std::string out;
    if (!items.empty()) out = "\"errorIssues\":[" + items + "]";
    if (end < static_cast<int>(all.size()))
        out += (out.empty() ? "" : ",") + std::string("\"nextPageToken\":") +
               jsonQuote(pageToken("issues", end));
    res.set_content("{" + out + "}", kJson);
}

// Lists sample reports for all issues of the app or for a single one, in the order of the issues.
// There is a size limit but no next token, so what does not fit is not offered.
void ReportingService::searchReports(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kReporting)) return;
    const sandbox::Profile* app = catalog_.appOf(req, res, kNotFound);
    if (!app) return;
    std::string wanted;
    if (const std::string filter = req.get_param_value("filter"); !filter.empty()) {
        // The only filter understood is one comparison with an issue id, quotes and outer spaces
        // optional: errorIssueId = "abc" yields abc. Anything longer, such as a second condition,
        // is a 400. Being static, the pattern is compiled once.
        static const std::regex byIssue(R"re(^\s*errorIssueId\s*=\s*"?([A-Za-z0-9_-]+)"?\s*$)re");
        std::smatch m;
        if (!std::regex_match(filter, m, byIssue)) {
            res.status = 400;
            return res.set_content(googleError(400, "Invalid filter: " + filter), kJson);
        }
        wanted = m[1];
    }
    int pageSize = 50;
    // Unlike in the other lists, a page size is never refused here: text without a number leaves
    // 50, zero and negative values return to 50, and the cap is 100.
    if (req.has_param("pageSize")) parseInt(req.get_param_value("pageSize"), pageSize);
    pageSize = pageSize <= 0 ? 50 : std::min(pageSize, 100);
    const std::string prefix = "apps/" + app->packageName;
    std::string items;
    int count = 0;
    for (const sandbox::Issue& issue : sandbox::issues(*app)) {
        // An id that matches no issue is no error; the answer is then an empty object.
        if (!wanted.empty() && issue.id != wanted) continue;
        // At most three reports stand for an issue, however many it counts; an issue with two gets
        // two.
        const int samples = static_cast<int>(std::min<int64_t>(issue.reports, 3));
        // The count runs on across issues, so the limit holds for the whole answer. At 50, sixteen
        // issues with three reports each make 48, the seventeenth adds two and later ones add
        // none.
        for (int k = 1; k <= samples && count < pageSize; ++k, ++count) {
            // Reports of one issue differ only in the number at the end of their name; text, time
            // and version all come from the issue.
            items += (items.empty() ? "" : ",") + std::string("{\"name\":") +
                     jsonQuote(prefix + "/errorReports/" + issue.id + "-" + std::to_string(k)) +
                     ",\"type\":" + jsonQuote(issue.type) + ",\"reportText\":" + jsonQuote(issue.reportText) +
                     ",\"issue\":" + jsonQuote(prefix + "/errorIssues/" + issue.id) +
                     ",\"eventTime\":" + jsonQuote(issue.lastReport) +
                     ",\"deviceModel\":{\"deviceId\":{\"buildBrand\":\"google\",\"buildDevice\":\"oriole\"},"
                     "\"marketingName\":\"Google Pixel 6\"},\"osVersion\":{\"apiLevel\":\"34\"}"
                     ",\"appVersion\":{\"versionCode\":" +
                     jsonQuote(std::to_string(issue.lastVersion)) + "}}";
        }
    }
    res.set_content(items.empty() ? "{}" : "{\"errorReports\":[" + items + "]}", kJson);
}

} // namespace sandbox
