/*
 * Checks how AdMob answers become apps, a currency and daily revenue, first on plain JSON text and
 * then through whole fetches over a scripted HTTP client. The text tests build a document from a
 * string, pull out its report elements and compare the parsed rows. The fetch tests answer
 * requests by path or by call count, await the result and then read the recorded requests to check
 * their order and content. A fetch asks for the accounts, then the app pages, then the report, and
 * ends at the first call that fails.
 */
#include "google/AdMobSource.h"
#include "support/FakeHttp.h"
#include "support/ScopedLang.h"
#include "support/TestSupport.h"

#include <QUrlQuery>

namespace {
// The report elements of a JSON text, kept alive with their document.
struct Report {
    // The element objects point into this document, so they must not outlive the Report. A
    // temporary Report lasts to the end of its full expression, which is enough for
    // `Report(json).parsed()` because the parsed result is read after it is gone and holds its own
    // data.
    JsonDocument doc;
    explicit Report(const std::string& json) : doc(QByteArray::fromStdString(json)) {}
    std::vector<simdjson::dom::object> elements() const { return networkReportJson(doc.root()); }
    ParsedNetworkReport parsed() const { return parseNetworkReport(elements()); }
};

// `app` is a whole JSON value with its braces, while `metrics` is the inside of an object without
// them, so "" gives an empty metricValues. Nothing is escaped: the arguments must already be valid
// JSON pieces.
std::string row(const std::string& date, const std::string& app, const std::string& metrics) {
    return R"({"row":{"dimensionValues":{"DATE":{"value":")" + date + R"("},"APP":)" + app +
           R"(},"metricValues":{)" + metrics + "}}}";
}
} // namespace

// The text is compared exactly, so the key order day, month, year and the numbers without leading
// zeros are part of the expectation.
TEST(AdMobSource, DateObject) {
    EXPECT_EQ(AdMobSource::date(QDate(2025, 3, 7)), R"({"day":7,"month":3,"year":2025})");
    EXPECT_EQ(AdMobSource::date(QDate(1999, 12, 31)), R"({"day":31,"month":12,"year":1999})");
}

TEST(AdMobSource, ReportElementsAreTheAnswersObjects) {
    // Array entries that are not objects are dropped, so `[{"row":{}},1,"x",null,[]]` leaves 1. A
    // lone object counts as a list of one, and a top-level text gives none.
    const std::pair<const char*, size_t> cases[] = {
        {R"([{"header":{}},{"row":{}},{"footer":{"matchingRowCount":"1"}}])", 3},
        {R"([{"row":{}},1,"x",null,[]])", 1},
        {R"({"row":{}})", 1},
        {R"([])", 0},
        {R"("text")", 0},
        {"", 1}, // an empty body reads as an empty object
    };
    for (const auto& [json, count] : cases)
        EXPECT_EQ(Report(json).elements().size(), count) << json;
}

TEST(AdMobSource, ParsesRowsNamesAndCurrency) {
    // This app comes back in a later row under another label, which tests which of the two names
    // is kept.
    const std::string app1 = R"({"value":"ca-app-pub-1~1","displayLabel":"First"})";
    // Micros are given once as text and once as a number, and both are divided by a million:
    // "1234567" gives 1.234567 and 6500000 gives 6.5. The third row's counts cannot be read as
    // whole numbers: "12.5", "1,000" and a doubleValue in place of an integerValue each become 0
    // without losing the row.
    const std::string json =
        R"([{"header":{"dateRange":{"startDate":{"year":2025,"month":3,"day":1}},)"
        R"("localizationSettings":{"currencyCode":"EUR","languageCode":"en-US"}}},)" +
        row("20250307", app1,
            R"("ESTIMATED_EARNINGS":{"microsValue":"1234567"},"IMPRESSIONS":{"integerValue":"100"},)"
            R"("AD_REQUESTS":{"integerValue":"120"},"MATCHED_REQUESTS":{"integerValue":"110"})") +
        "," + row("20250308", R"({"value":"ca-app-pub-1~2","displayLabel":"Web"})", "") + "," +
        row("20250308", R"({"value":"ca-app-pub-1~1","displayLabel":"First renamed"})",
            R"("ESTIMATED_EARNINGS":{"microsValue":6500000},"IMPRESSIONS":{"integerValue":"12.5"},)"
            R"("AD_REQUESTS":{"integerValue":"1,000"},"MATCHED_REQUESTS":{"doubleValue":3})") +
        "," + row("20250309", R"({"value":"ca-app-pub-1~3"})", "") + "," +
        R"({"footer":{"matchingRowCount":"4"}}])";
    const ParsedNetworkReport r = Report(json).parsed();
    EXPECT_EQ(r.currency, "EUR");
    // Rows keep the report's order, with ~2 ahead of ~1 on 8 March, and a row without metrics
    // stays as zeros.
    const std::vector<RevenueDay> rows = {
        {QDate(2025, 3, 7), "ca-app-pub-1~1", 1.234567, 100, 120, 110},
        {QDate(2025, 3, 8), "ca-app-pub-1~2", 0, 0, 0, 0},
        {QDate(2025, 3, 8), "ca-app-pub-1~1", 6.5, 0, 0, 0},
        {QDate(2025, 3, 9), "ca-app-pub-1~3", 0, 0, 0, 0},
    };
    EXPECT_EQ(r.rows, rows);
    // The last label seen for an app wins, and ~3 has no entry because its row carries no
    // displayLabel.
    const OrderedMap<std::string> names = {{"ca-app-pub-1~1", "First renamed"}, {"ca-app-pub-1~2", "Web"}};
    EXPECT_EQ(r.names, names);
}

TEST(AdMobSource, CurrencyAndSkippedRows) {
    struct Case {
        const char* name;
        std::string json;
        std::string currency;
        size_t rows;
    };
    const std::string app = R"({"value":"a"})";
    // USD stands until a header brings a non-empty currency, and a later header replaces an
    // earlier one. A row is skipped without an error when its date or app is absent or not text,
    // or when the date is not eight characters long: "2025-03-07" has ten and "2025037" has seven.
    const Case cases[] = {
        {"no header", "[" + row("20250307", app, "") + "]", "USD", 1},
        {"empty currency keeps USD", R"([{"header":{"localizationSettings":{"currencyCode":""}}}])", "USD",
         0},
        {"later header wins",
         R"([{"header":{"localizationSettings":{"currencyCode":"EUR"}}},)"
         R"({"header":{"localizationSettings":{"currencyCode":"TRY"}}}])",
         "TRY", 0},
        {"dashed date skipped", "[" + row("2025-03-07", app, "") + "]", "USD", 0},
        {"short date skipped", "[" + row("2025037", app, "") + "]", "USD", 0},
        {"no app skipped", R"([{"row":{"dimensionValues":{"DATE":{"value":"20250307"}}}}])", "USD", 0},
        {"no dimensions skipped", R"([{"row":{}},{"row":null},{"row":"x"}])", "USD", 0},
        {"non-text date skipped",
         R"([{"row":{"dimensionValues":{"DATE":{"value":20250307},"APP":{"value":"a"}}}}])", "USD", 0},
        {"non-text app skipped",
         R"([{"row":{"dimensionValues":{"DATE":{"value":"20250307"},"APP":{"value":7}}}}])", "USD", 0},
    };
    for (const auto& c : cases) {
        const ParsedNetworkReport r = Report(c.json).parsed();
        EXPECT_EQ(r.currency, c.currency) << c.name;
        EXPECT_EQ(r.rows.size(), c.rows) << c.name;
    }
}

// A date of the right length that is no calendar day is an error for the whole report, unlike the
// wrong lengths above, which cost just their row.
TEST(AdMobSource, MalformedEightCharacterDateFailsTheReport) {
    // These fail for letters, month 13, 30 February, a sign, and a non-digit at the end. The last
    // one is seven digits and a two-byte letter: eight characters in nine bytes, so a length
    // counted in bytes would skip the row and not throw.
    for (const char* date : {"2025ab07", "20251301", "20250230", "+2025030", "2025030\xC3\xA9"}) {
        const std::string json = "[" + row(date, R"({"value":"a"})", "") + "]";
        EXPECT_THROW(Report(json).parsed(), FormatError) << date;
    }
}

TEST(AdMobSource, FetchListsAppsAndAddsReportOnlyApps) {
    FakeHttp http;
    // The answers depend on path, query and method, not on call order, so the order is checked
    // afterwards from the recorded requests.
    http.handler = [](const HttpRequest& r) -> HttpResponse {
        const QString path = r.url.path();
        const QUrlQuery query(r.url);
        if (path == "/v1/accounts")
            return response(200, R"({"account":[{"name":"accounts/pub-123"},{"name":"accounts/pub-9"}]})");
        // The first page is the request without a token. This test must come before the next one,
        // which has the same path and would otherwise answer both pages.
        if (path == "/v1/accounts/pub-123/apps" && !query.hasQueryItem("pageToken"))
            return response(200, R"({"apps":[
                {"name":"accounts/pub-123/apps/1","appId":"ca-app-pub-123~1","platform":"ANDROID",
                 "linkedAppInfo":{"appStoreId":"com.a","displayName":"Alpha"}},
                {"name":"accounts/pub-123/apps/2","appId":"ca-app-pub-123~2","platform":"WEB",
                 "manualAppInfo":{"displayName":"Site"}}],
              "nextPageToken":"p+2/="})");
        // The second page holds the incomplete apps: one has no appId and no name, the other has
        // no name. Its empty nextPageToken must end the paging.
        if (path == "/v1/accounts/pub-123/apps")
            return response(200, R"({"apps":[
                {"name":"accounts/pub-123/apps/3","appId":"ca-app-pub-123~3","platform":"IOS",
                 "manualAppInfo":{"displayName":"Beta"}},
                {"name":"accounts/pub-123/apps/4","platform":"ANDROID"},
                {"name":"accounts/pub-123/apps/5","appId":"ca-app-pub-123~5","platform":"IOS"}],
              "nextPageToken":""})");
        // The report has a row for ~2, the WEB app, which is how that app gets into the result
        // although the listing leaves it out.
        if (path == "/v1/accounts/pub-123/networkReport:generate" && r.method == "POST")
            return response(200, R"([{"header":{"localizationSettings":{"currencyCode":"EUR"}}},
                {"row":{"dimensionValues":{"DATE":{"value":"20250301"},
                        "APP":{"value":"ca-app-pub-123~1","displayLabel":"Alpha"}},
                        "metricValues":{"ESTIMATED_EARNINGS":{"microsValue":"2500000"}}}},
                {"row":{"dimensionValues":{"DATE":{"value":"20250301"},
                        "APP":{"value":"ca-app-pub-123~2","displayLabel":"Site"}},
                        "metricValues":{"IMPRESSIONS":{"integerValue":"7"}}}},
                {"footer":{}}])");
        // Other paths, such as the apps of the second account, end here: the fetch uses the first
        // account.
        return {404, R"({"error":{"message":"unexpected"}})"};
    };
    GoogleApiClient admob(http, "https://admob.example");
    AdMobSource source(admob);
    const AdMobResult r = await(source.fetch(QDate(2024, 12, 1), QDate(2025, 3, 1)));

    // Listed apps come first in page order, then those found just in the report, so ~2 is last.
    // Without a name the appId stands in for it; without an appId the resource name becomes the id
    // and the name is "?".
    const std::vector<AdMobApp> apps = {
        {"ca-app-pub-123~1", "Alpha", "com.a"},
        {"ca-app-pub-123~3", "Beta", std::nullopt},
        {"accounts/pub-123/apps/4", "?", std::nullopt},
        {"ca-app-pub-123~5", "ca-app-pub-123~5", std::nullopt},
        {"ca-app-pub-123~2", "Site", std::nullopt},
    };
    EXPECT_EQ(r.apps, apps);
    EXPECT_EQ(r.currency, "EUR");
    const std::vector<RevenueDay> revenue = {{QDate(2025, 3, 1), "ca-app-pub-123~1", 2.5, 0, 0, 0},
                                             {QDate(2025, 3, 1), "ca-app-pub-123~2", 0, 7, 0, 0}};
    EXPECT_EQ(r.revenue, revenue);

    // One accounts call, two app pages and one report. The check is an ASSERT because the lines
    // below index into the list.
    ASSERT_EQ(http.requests.size(), 4u);
    EXPECT_EQ(QUrlQuery(http.requests[1].url).queryItemValue("pageSize"), "200");
    // The token arrives as it was given, `+` included.
    EXPECT_EQ(QUrlQuery(http.requests[2].url).queryItemValue("pageToken", QUrl::FullyDecoded), "p+2/=");
    // A bare `+` in a query can be read as a space by a server, so the token must be
    // percent-encoded on the wire.
    EXPECT_TRUE(http.requests[2].url.toEncoded().contains("pageToken=p%2B2%2F%3D"));
    // Parsing and printing the body again removes differences in spacing, but the order of the
    // keys still counts.
    const JsonDocument body(http.requests[3].body);
    EXPECT_EQ(
        simdjson::to_string(body.root()),
        R"({"reportSpec":{"dateRange":{"startDate":{"day":1,"month":12,"year":2024},)"
        R"("endDate":{"day":1,"month":3,"year":2025}},"dimensions":["DATE","APP"],"maxReportRows":100000,)"
        R"("metrics":["ESTIMATED_EARNINGS","IMPRESSIONS","AD_REQUESTS","MATCHED_REQUESTS"]}})");
}

TEST(AdMobSource, NoPublisherAccountIsAStateError) {
    const std::pair<AppLang, const char*> langs[] = {
        {AppLang::tr, "Bu Google hesabında AdMob yayıncı hesabı yok."},
        {AppLang::en, "This Google account has no AdMob publisher account."}};
    // No account list, an empty one, and an account without a name are treated alike.
    for (const char* answer : {"{}", R"({"account":[]})", R"({"account":[{"currencyCode":"USD"}]})"}) {
        for (const auto& [lang, text] : langs) {
            // The language must still be set when the error's text is read in the catch below, so
            // the guard covers the whole loop body.
            const ScopedLang language(lang);
            FakeHttp http;
            http.handler = [&](const HttpRequest&) { return response(200, answer); };
            GoogleApiClient admob(http, "https://admob.example");
            AdMobSource source(admob);
            try {
                await(source.fetch(QDate(2025, 1, 1), QDate(2025, 1, 2)));
                ADD_FAILURE() << answer;
            } catch (const StateError& e) {
                EXPECT_EQ(e.text(), text) << answer;
            }
            // Without an account there is nothing to ask next, so the fetch stops after the first
            // request.
            EXPECT_EQ(http.requests.size(), 1u);
        }
    }
}

TEST(AdMobSource, ApiFailuresPropagate) {
    // The failing call is the accounts, the app list or the report, in that order.
    for (int failingCall : {0, 1, 2}) {
        FakeHttp http;
        int call = 0;
        http.handler = [&](const HttpRequest&) -> HttpResponse {
            // The comparison uses the count before this request and the increment comes after it,
            // so below `call` is 1 during the first request. With failingCall 1 the first request
            // gets the account and the second gets the 403.
            if (call++ == failingCall) return {403, R"({"error":{"message":"denied"}})"};
            if (call == 1) return response(200, R"({"account":[{"name":"accounts/pub-1"}]})");
            return response(200, R"({"apps":[]})");
        };
        GoogleApiClient admob(http, "https://admob.example");
        AdMobSource source(admob);
        try {
            await(source.fetch(QDate(2025, 1, 1), QDate(2025, 1, 2)));
            ADD_FAILURE() << failingCall;
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 403) << failingCall;
        }
    }
}
