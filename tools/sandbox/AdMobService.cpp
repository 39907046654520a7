/*
 * Answers the AdMob calls for accounts, apps and network reports with JSON made from the
 * catalogue. Requests pass the OAuth check first, and those that name an account must also name
 * the sandbox's own publisher. The app list and the report both draw on the same function for
 * their apps, so ids and names agree between them. Report figures are computed per app and day and
 * added up over whatever dimension the request leaves out.
 */
#include "sandbox/AdMobService.h"

#include "sandbox/Catalog.h"
#include "sandbox/OAuthService.h"
#include "sandbox/Wire.h"

#include <httplib.h>
#include <simdjson.h>

#include <algorithm>
#include <charconv>

namespace sandbox {

namespace {

constexpr const char* kJson = "application/json; charset=UTF-8";

// An AdMob app as apps.list shows it, with what its report rows need.
struct AdMobApp {
    std::string appId;
    std::string platform;
    std::string displayName;
    std::string storeId; // empty: not linked to a store listing
    // Handed to earnings() with the id and the day when a report is made.
    double scale = 1;
    // Both ends count: the app has figures on its first and its last day.
    Day firstDay;
    Day lastDay;
};

// Month and day are plain numbers without a leading zero, as in {"year":2024,"month":3,"day":5}.
std::string dateObject(Day day) {
    const std::chrono::year_month_day ymd(day);
    return "{\"year\":" + std::to_string(static_cast<int>(ymd.year())) +
           ",\"month\":" + std::to_string(static_cast<unsigned>(ymd.month())) +
           ",\"day\":" + std::to_string(static_cast<unsigned>(ymd.day())) + "}";
}

// The Play apps with ads in catalogue order, then an iOS twin of the first and an app on no store.
std::vector<AdMobApp> adMobApps(const Catalog& catalog) {
    // Built anew for each request, so the dates that hang on today move along with it.
    std::vector<AdMobApp> out;
    for (const App& a : catalog.apps()) {
        const Profile& p = catalog.profile(a.packageName);
        if (!p.admobAppId.empty())
            out.push_back(
                {p.admobAppId, "ANDROID", p.displayName, p.packageName, p.scale, p.firstDay, p.lastDay});
    }
    const Day now = today();
    // The twin borrows its name and a third of its scale from the first app, so it needs one to
    // exist.
    if (!out.empty())
        out.push_back({"ca-app-pub-3940256099942544~7000000002", "IOS", out.front().displayName, "1488000001",
                       out.front().scale / 3, now - std::chrono::days(150), now});
    // The empty store id makes listApps leave out linkedAppInfo.
    out.push_back({AdMobService::unlinkedAppId(), "ANDROID", "Puzzle Arcade (sideload beta)", "", 40,
                   now - std::chrono::days(60), now});
    return out;
}

// An id without a tilde comes back whole, since npos + 1 wraps to 0.
std::string numberAfterTilde(const std::string& appId) {
    return appId.substr(appId.find('~') + 1);
}

} // namespace

AdMobService::AdMobService(const Catalog& catalog, const OAuthService& oauth)
    : catalog_(catalog), oauth_(oauth) {}

std::string AdMobService::publisherId() {
    return "pub-3940256099942544";
}

std::string AdMobService::unlinkedAppId() {
    return "ca-app-pub-3940256099942544~7000000001";
}

// The handlers keep a pointer to this service, so it must outlive their use by the server. The two
// account routes do their work only if ownAccount agrees; otherwise the response is already filled
// in.
void AdMobService::addRoutes(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    server.Get("/v1/accounts", [this](const Request& req, Response& res) { accounts(req, res); });
    server.Get(R"(/v1/accounts/([^/]+)/apps)", [this](const Request& req, Response& res) {
        if (ownAccount(req, res)) listApps(req, res);
    });
    server.Post(R"(/v1/accounts/([^/]+)/networkReport:generate)", [this](const Request& req, Response& res) {
        if (ownAccount(req, res)) networkReport(req, res);
    });
}

// Reads the first capture group of the route, so it fits only patterns that have one. The token is
// checked before the account, and a wrong account gets a 403.
bool AdMobService::ownAccount(const httplib::Request& req, httplib::Response& res) const {
    if (!oauth_.authorised(req, res, OAuthService::kAdMob)) return false;
    if (req.matches[1].str() == publisherId()) return true;
    res.status = 403;
    res.set_content(googleError(403, "The caller does not have permission"), kJson);
    return false;
}

void AdMobService::accounts(const httplib::Request& req, httplib::Response& res) {
    // This route has no account in its path, so the token alone is checked.
    if (!oauth_.authorised(req, res, OAuthService::kAdMob)) return;
    res.set_content("{\"account\":[{\"name\":" + jsonQuote("accounts/" + publisherId()) +
                        ",\"publisherId\":" + jsonQuote(publisherId()) +
                        ",\"reportingTimeZone\":\"America/Los_Angeles\",\"currencyCode\":" +
                        jsonQuote(catalog_.currency()) + "}]}",
                    kJson);
}

void AdMobService::listApps(const httplib::Request& req, httplib::Response& res) {
    const auto all = adMobApps(catalog_);
    int pageSize = 10000;
    if (req.has_param("pageSize")) pageSize = std::atoi(req.get_param_value("pageSize").c_str());
    // Zero, negative and non-numeric sizes (atoi gives 0) all fall back to the default.
    if (pageSize <= 0) pageSize = 10000;
    int offset = 0;
    if (const std::string token = req.get_param_value("pageToken"); !token.empty()) {
        std::string decoded;
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        if (!decodeBase64Url(token, decoded) || decoded.rfind("apps:", 0) != 0) {
            res.status = 400;
            return res.set_content(googleError(400, "Invalid page token."), kJson);
        }
        // Skips the 5 characters of "apps:", so "apps:10" gives 10. An offset beyond the list is
        // clamped to its end and yields an empty page.
        offset = std::clamp(std::atoi(decoded.c_str() + 5), 0, static_cast<int>(all.size()));
    }
    // With 14 apps, offset 10 and page size 5, end is 14 and not 15; no next token follows, which
    // tells the client to stop.
    const int end = std::min(offset + pageSize, static_cast<int>(all.size()));
    std::string items;
    for (int i = offset; i < end; ++i) {
        const AdMobApp& a = all[i];
        items += (items.empty() ? "" : ",") + std::string("{\"name\":") +
                 jsonQuote("accounts/" + publisherId() + "/apps/" + numberAfterTilde(a.appId)) +
                 ",\"appId\":" + jsonQuote(a.appId) + ",\"platform\":" + jsonQuote(a.platform) +
                 ",\"manualAppInfo\":{\"displayName\":" + jsonQuote(a.displayName) + "}";
        if (!a.storeId.empty())
            items += ",\"linkedAppInfo\":{\"appStoreId\":" + jsonQuote(a.storeId) +
                     ",\"displayName\":" + jsonQuote(a.displayName) + "}";
        items += ",\"appApprovalState\":\"APPROVED\"}";
    }
    std::string out;
    if (!items.empty()) out = "\"apps\":[" + items + "]";
    if (end < static_cast<int>(all.size()))
        out += (out.empty() ? "" : ",") + std::string("\"nextPageToken\":") +
               jsonQuote(base64Url("apps:" + std::to_string(end)));
    res.set_content("{" + out + "}", kJson);
}

void AdMobService::networkReport(const httplib::Request& req, httplib::Response& res) {
    auto invalid = [&](const std::string& message) {
        res.status = 400;
        res.set_content(googleError(400, message), kJson);
    };
    simdjson::dom::parser parser;
    simdjson::dom::element report;
    // simdjson carries an error through the chain, so broken JSON and a missing reportSpec both
    // end here. The elements point into the parser, which has to live as long as they are read.
    if (parser.parse(req.body)["reportSpec"].get(report) || !report.is_object())
        return invalid("Invalid JSON payload received.");
    Day from, to;
    if (!readDate(report["dateRange"]["startDate"], from) || !readDate(report["dateRange"]["endDate"], to))
        return invalid("'date_range' must have a valid start and end date.");
    // Equal dates pass and make a report of one day.
    if (from > to) return invalid("'date_range.start_date' must not be after 'date_range.end_date'.");

    bool byDate = false, byApp = false;
    simdjson::dom::array list;
    // get() returns an error code, so "!" means the array is there. Without it both flags stay
    // false and everything adds up into one row.
    if (!report["dimensions"].get_array().get(list)) {
        for (auto d : list) {
            std::string_view name;
            if (d.get_string().get(name)) return invalid("Dimensions must be names.");
            if (name == "DATE")
                byDate = true;
            else if (name == "APP")
                byApp = true;
            else
                return invalid("Dimension " + std::string(name) + " is not available in the sandbox.");
        }
    }
    static const std::vector<std::string> known = {"ESTIMATED_EARNINGS", "IMPRESSIONS", "AD_REQUESTS",
                                                   "MATCHED_REQUESTS", "CLICKS"};
    std::vector<std::string> metrics;
    if (!report["metrics"].get_array().get(list)) {
        for (auto m : list) {
            std::string_view name;
            if (m.get_string().get(name) || std::find(known.begin(), known.end(), name) == known.end())
                return invalid("Metric " + std::string(name) + " is not available in the sandbox.");
            metrics.emplace_back(name);
        }
    }
    if (metrics.empty()) return invalid("At least one metric is required.");
    int64_t maxRows = 100000;
    // A missing, non-integer or non-positive limit becomes the default.
    if (report["maxReportRows"].get_int64().get(maxRows) || maxRows <= 0) maxRows = 100000;

    const std::vector<AdMobApp> apps = adMobApps(catalog_);
    const std::string currency = catalog_.currency();
    // Days after today have no figures, though the header still repeats the end date asked for. A
    // range wholly in the future leaves no days and so no rows.
    const Day last = std::min(to, today());
    // Without a dimension the figures add up over it, as in AdMob's own reports.
    std::vector<Day> days;
    for (Day d = from; d <= last; d += std::chrono::days(1))
        days.push_back(d);
    // Rows go straight into the answer: a large report is thousands of them, each once.
    std::string out = "[{\"header\":{\"dateRange\":{\"startDate\":" + dateObject(from) +
                      ",\"endDate\":" + dateObject(to) +
                      "},\"localizationSettings\":{\"currencyCode\":" + jsonQuote(currency) +
                      ",\"languageCode\":\"en-US\"}}}";
    std::size_t matching = 0;
    // Seven days and three apps give 21 groups with both dimensions, 7 by date alone, 3 by app
    // alone and 1 with neither.
    const std::size_t dayGroups = byDate ? days.size() : (days.empty() ? 0 : 1);
    for (std::size_t g = 0; g < dayGroups; ++g) {
        const std::size_t appGroups = byApp ? apps.size() : 1;
        for (std::size_t a = 0; a < appGroups; ++a) {
            Earnings sum;
            bool any = false;
            // A grouped dimension runs over its one index, an ungrouped one over its full range.
            for (std::size_t di = byDate ? g : 0; di < (byDate ? g + 1 : days.size()); ++di) {
                for (std::size_t ai = byApp ? a : 0; ai < (byApp ? a + 1 : apps.size()); ++ai) {
                    const AdMobApp& app = apps[ai];
                    // If this skips every pair of a group, any stays false and the group gets no
                    // row, rather than a row of zeros.
                    if (days[di] < app.firstDay || days[di] > app.lastDay) continue;
                    const Earnings e = earnings(app.appId, app.scale, days[di]);
                    sum.micros += e.micros;
                    sum.impressions += e.impressions;
                    sum.requests += e.requests;
                    sum.matched += e.matched;
                    sum.clicks += e.clicks;
                    any = true;
                }
            }
            // Groups without data are not counted, as || stops before the increment. Rows past the
            // limit are counted but not written: 30 matches with a limit of 10 give 10 rows and a
            // footer of 30.
            if (!any || ++matching > static_cast<std::size_t>(maxRows)) continue;
            // The leading comma is right even for the first row, because the header precedes it.
            out += ",\n{\"row\":{\"dimensionValues\":{";
            if (byDate) {
                out += "\"DATE\":{\"value\":\"";
                out += compactDay(days[g]);
                out += "\"}";
            }
            if (byApp) {
                out += byDate ? ",\"APP\":{\"value\":" : "\"APP\":{\"value\":";
                out += jsonQuote(apps[a].appId);
                out += ",\"displayLabel\":";
                out += jsonQuote(apps[a].displayName);
                out += '}';
            }
            out += "},\"metricValues\":{";
            for (std::size_t i = 0; i < metrics.size(); ++i) {
                const std::string& m = metrics[i];
                const bool money = m == "ESTIMATED_EARNINGS";
                const std::int64_t v = money                     ? sum.micros
                                       : m == "IMPRESSIONS"      ? sum.impressions
                                       : m == "AD_REQUESTS"      ? sum.requests
                                       : m == "MATCHED_REQUESTS" ? sum.matched
                                                                 : sum.clicks;
                if (i > 0) out += ',';
                out += jsonQuote(m);
                // Both kinds of value are sent as quoted integers; earnings are in micros, so
                // 2500000 means 2.5 units of the currency.
                out += money ? ":{\"microsValue\":\"" : ":{\"integerValue\":\"";
                out += std::to_string(v);
                out += "\"}";
            }
            out += "}}}";
        }
    }
    out += ",\n{\"footer\":{\"matchingRowCount\":" + jsonQuote(std::to_string(matching)) + "}}]";
    res.set_content(out, kJson);
}

} // namespace sandbox
