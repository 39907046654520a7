/*
 * Checks the reader of app vitals: the app list, daily crash and ANR rates, error issues and a
 * sample report. Tests of the source script a fake HTTP layer, run one call and compare both the
 * result and the requests sent. A rate read first asks a metric set how fresh its daily data is,
 * then queries up to that day, and the two sets are merged by day. The row, issue and freshness
 * parsers are also tested directly on text, where most of the tolerance rules sit: some gaps are
 * skipped, but wrong types usually fail the whole answer.
 */
#include "google/VitalsSource.h"

#include "support/FakeHttp.h"
#include "support/ScopedLang.h"
#include "support/TestSupport.h"

#include <QUrlQuery>

namespace {

// The content type matters here because the source decodes the body by its charset. The body is a
// byte string, so tests can pass Latin-1 bytes that are not valid UTF-8.
HttpResponse json(int status, std::string body, QByteArray contentType = "application/json; charset=UTF-8") {
    HttpResponse r = response(status, body);
    r.headers.append({"Content-Type", contentType});
    return r;
}

// Returns the decoded value, so it can't show how a value was escaped on the wire; tests that care
// about that compare the fully encoded query as well.
std::string param(const HttpRequest& r, const char* key) {
    return QUrlQuery(r.url).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toStdString();
}

// The source sends through the http member, which must therefore be declared first. Table tests
// build their own fake per case instead, so that answers and recorded requests don't mix.
struct Vitals : ::testing::Test {
    FakeHttp http;
    VitalsSource source{http, "https://reporting.test"};
};

// The hourly entry comes first and names a later time, March 9, so a reader that took the first
// entry instead of the daily one would get the wrong day. The argument is the inside of a JSON
// object, without braces.
std::string freshness(const std::string& dailyEnd) {
    return R"({"name":"apps/com.a/crashRateMetricSet","freshnessInfo":{"freshnesses":[)"
           R"({"aggregationPeriod":"HOURLY","latestEndTime":{"year":2025,"month":3,"day":9,"hours":5}},)"
           R"({"aggregationPeriod":"DAILY","latestEndTime":{)" +
           dailyEnd + R"(,"timeZone":{"id":"America/Los_Angeles"}}}]}})";
}

// Leaves the braces off so that callers can add a time zone after the day. Month and day are plain
// numbers without leading zeros.
std::string dayJson(int y, int m, int d) {
    return R"("year":)" + std::to_string(y) + R"(,"month":)" + std::to_string(m) + R"(,"day":)" +
           std::to_string(d);
}

// Rows are fixed to March 2025, so a test picks just the day. An empty metrics text gives a row
// with a day and no values.
std::string row(int day, const std::string& metrics) {
    return R"({"aggregationPeriod":"DAILY","startTime":{)" + dayJson(2025, 3, day) +
           R"(,"timeZone":{"id":"America/Los_Angeles"}},"metrics":[)" + metrics + "]}";
}

// The value is raw JSON, so the caller chooses its type: R"("0.01")" is sent as text, 0.001 as a
// number and null as null.
std::string metric(const std::string& name, const std::string& value) {
    return R"({"metric":")" + name + R"(","decimalValue":{"value":)" + value + "}}";
}

std::vector<VitalsDay> parse(const std::string& text) {
    const JsonDocument doc(QByteArray::fromStdString(text));
    return parseMetricRows(doc.root());
}

std::vector<ErrorIssue> parseIssueList(const std::string& text) {
    const JsonDocument doc(QByteArray::fromStdString(text));
    return parseIssues(doc.root());
}

} // namespace

TEST_F(Vitals, AppListPagesUntilAnEmptyTokenAndSortsByLowerCaseTitle) {
    // The title falls back to the package name when there is none. An entry with a null or absent
    // package name is dropped, because nothing could identify the app.
    http.on("GET /v1beta1/apps:search",
            json(200,
                 R"({"apps":[{"packageName":"com.z","displayName":"beta"},{"packageName":"com.nameless"},)"
                 R"({"packageName":null,"displayName":"dropped"},{"displayName":"dropped too"}],)"
                 R"("nextPageToken":"page+2/="})"));
    http.on(
        "GET /v1beta1/apps:search",
        json(
            200,
            R"({"apps":[{"packageName":"com.a","displayName":"Alpha","name":"apps/com.a"},)"
            R"({"packageName":"com.c","displayName":"Çizim"},{"packageName":"com.b","displayName":"Beta2"}],)"
            R"("nextPageToken":""})"));
    const auto apps = await(source.apps());

    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& a : apps) {
        got.emplace_back(a.packageName, a.title);
        EXPECT_EQ(a.platform, StorePlatform::android);
        EXPECT_FALSE(a.bundleId);
    }
    // Sorting happens after both pages are joined and ignores case: beta comes before Beta2,
    // though a plain byte order would put the capital B first. The letter ç is outside ASCII and
    // sorts after com.nameless.
    const std::vector<std::pair<std::string, std::string>> want{{"com.a", "Alpha"},
                                                                {"com.z", "beta"},
                                                                {"com.b", "Beta2"},
                                                                {"com.nameless", "com.nameless"},
                                                                {"com.c", "Çizim"}};
    EXPECT_EQ(got, want);

    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[0].url.toString().toStdString(),
              "https://reporting.test/v1beta1/apps:search?pageSize=1000");
    EXPECT_EQ(param(http.requests[1], "pageSize"), "1000");
    EXPECT_EQ(http.requests[1].url.query(QUrl::FullyEncoded).toStdString(),
              "pageSize=1000&pageToken=page%2B2%2F%3D");
    // A plain read adds no headers of its own; the rate queries, which have a body, set a content
    // type.
    EXPECT_TRUE(http.requests[0].headers.isEmpty());
}

TEST_F(Vitals, AnswersThatAreNotUsableRaise) {
    struct Case {
        const char* name;
        HttpResponse answer;
        int status; // 0: a FormatError is expected
        std::string text;
    };
    // An error status gives an ApiError whose text joins the status, the path without its version
    // prefix and the message. If error.message is not a string, the raw body stands in for it. A
    // 200 answer that can't be used gives a FormatError instead, and so does a token that repeats,
    // which would otherwise page without end.
    const Case cases[] = {
        {"google error body", json(404, R"({"error":{"code":404,"message":"App not found."}})"), 404,
         "HTTP 404 — /apps:search: App not found."},
        {"plain body", json(503, "upstream down", "text/plain"), 503,
         "HTTP 503 — /apps:search: upstream down"},
        {"error without text message", json(400, R"({"error":{"message":7}})"), 400,
         R"(HTTP 400 — /apps:search: {"error":{"message":7}})"},
        {"Latin-1 error body", json(500, "caf\xe9", "text/plain; charset=ISO-8859-1"), 500,
         "HTTP 500 — /apps:search: café"},
        {"200 array", json(200, "[]"), 0, ""},
        {"200 empty", json(200, ""), 0, ""},
        {"200 not JSON", json(200, "<html>"), 0, ""},
        {"app not an object", json(200, R"({"apps":["com.a"]})"), 0, ""},
        {"apps not an array", json(200, R"({"apps":{}})"), 0, ""},
        {"package name a number", json(200, R"({"apps":[{"packageName":5}]})"), 0, ""},
        {"display name a number", json(200, R"({"apps":[{"packageName":"com.a","displayName":5}]})"), 0, ""},
        {"token repeats for ever", json(200, R"({"apps":[],"nextPageToken":"same"})"), 0, ""},
    };
    for (const auto& c : cases) {
        FakeHttp fake;
        fake.on("GET /v1beta1/apps:search", c.answer);
        VitalsSource s(fake, "https://reporting.test");
        try {
            await(s.apps());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), c.status) << c.name;
            EXPECT_EQ(e.text(), c.text) << c.name;
            EXPECT_EQ(fake.requests.size(), 1u) << c.name << ": the source itself never retries";
        } catch (const FormatError&) {
            // Status 0 marks the cases that should land here; a real status means that an ApiError
            // was due.
            EXPECT_EQ(c.status, 0) << c.name;
        }
    }
}

TEST_F(Vitals, LatinOneAnswersAreDecodedAndTransportFailuresPassThrough) {
    // The byte e9 is é in Latin-1 but broken UTF-8, so the body has to be decoded by its charset
    // before the JSON is parsed.
    http.on("GET /v1beta1/apps:search",
            json(200, "{\"apps\":[{\"packageName\":\"com.a\",\"displayName\":\"Caf\xe9\"}]}",
                 "application/json; charset=iso-8859-1"));
    EXPECT_EQ(await(source.apps()).at(0).title, "Café");

    FakeHttp down;
    // A default-constructed response stands for a request that got no answer, which must stay
    // apart from an HTTP error status.
    down.on("GET /v1beta1/apps/com.a/errorIssues:search", HttpResponse{});
    VitalsSource s(down, "https://reporting.test");
    EXPECT_THROW(await(s.issues("com.a")), TransportError);
}

TEST_F(Vitals, QueryIsBoundedByDailyFreshness) {
    const QDate from(2025, 3, 1);
    struct Case {
        const char* name;
        std::string description;
        QDate to;
        std::optional<QDate> queriedEnd; // none: no query is made
    };
    // The end of the query is the earlier of the fresh day and to, and it must be later than from.
    // With from on March 1, fresh data to March 7 and to on March 10 it ends on March 7; fresh
    // data to March 1 leaves no range, so no query goes out. A daily entry without an end is
    // passed over for the next daily one.
    const Case cases[] = {
        {"fresh end before to", freshness(dayJson(2025, 3, 7)), QDate(2025, 3, 10), QDate(2025, 3, 7)},
        {"to before fresh end", freshness(dayJson(2025, 3, 7)), QDate(2025, 3, 5), QDate(2025, 3, 5)},
        {"fresh end on from", freshness(dayJson(2025, 3, 1)), QDate(2025, 3, 10), std::nullopt},
        {"fresh end before from", freshness(dayJson(2025, 2, 20)), QDate(2025, 3, 10), std::nullopt},
        {"only hourly freshness",
         R"({"freshnessInfo":{"freshnesses":[{"aggregationPeriod":"HOURLY","latestEndTime":{)" +
             dayJson(2025, 3, 9) + "}}]}}",
         QDate(2025, 3, 10), std::nullopt},
        {"no freshness info", "{}", QDate(2025, 3, 10), std::nullopt},
        {"first daily entry lacks its end",
         R"({"freshnessInfo":{"freshnesses":[{"aggregationPeriod":"DAILY"},)"
         R"({"aggregationPeriod":"DAILY","latestEndTime":{)" +
             dayJson(2025, 3, 4) + "}}]}}",
         QDate(2025, 3, 10), QDate(2025, 3, 4)},
    };
    for (const auto& c : cases) {
        FakeHttp fake;
        fake.on("GET /v1beta1/apps/com.a/crashRateMetricSet", json(200, c.description));
        fake.on("GET /v1beta1/apps/com.a/anrRateMetricSet", json(200, c.description));
        // The empty answer makes the result empty whether or not a query was sent, so only the
        // list of routes below tells the cases apart.
        fake.on("POST /v1beta1/apps/com.a/crashRateMetricSet:query", json(200, "{}"));
        fake.on("POST /v1beta1/apps/com.a/anrRateMetricSet:query", json(200, "{}"));
        VitalsSource s(fake, "https://reporting.test");
        EXPECT_TRUE(await(s.rates("com.a", from, c.to)).empty()) << c.name;

        // The sets are read one after the other, crash before ANR, and each makes its own decision
        // to query. The index checks below depend on this order.
        std::vector<std::string> want{"GET /v1beta1/apps/com.a/crashRateMetricSet"};
        if (c.queriedEnd) want.push_back("POST /v1beta1/apps/com.a/crashRateMetricSet:query");
        want.push_back("GET /v1beta1/apps/com.a/anrRateMetricSet");
        if (c.queriedEnd) want.push_back("POST /v1beta1/apps/com.a/anrRateMetricSet:query");
        EXPECT_EQ(fake.sentRoutes(), want) << c.name;
        // Without queries there are just two requests, so the indexes below would point at the
        // wrong request or past the end.
        if (!c.queriedEnd) continue;
        const auto& crashQuery = fake.requests[1];
        // User counts are asked for with the crash metrics only; the ANR query leaves them out.
        EXPECT_EQ(crashQuery.body.toStdString(),
                  VitalsSource::queryBody(from, *c.queriedEnd,
                                          {"crashRate", "userPerceivedCrashRate", "distinctUsers"}))
            << c.name;
        EXPECT_EQ(fake.requests[3].body.toStdString(),
                  VitalsSource::queryBody(from, *c.queriedEnd, {"anrRate", "userPerceivedAnrRate"}))
            << c.name;
        ASSERT_EQ(crashQuery.headers.size(), 1);
        EXPECT_EQ(crashQuery.headers[0].first, "content-type");
        EXPECT_EQ(crashQuery.headers[0].second, "application/json");
    }
}

TEST(VitalsQuery, BodyIsDailyTimelineInLosAngelesTime) {
    // The body is compared as exact text, so key order and the lack of spaces count. Both ends
    // carry the Los Angeles zone, in line with the daily rows.
    EXPECT_EQ(
        VitalsSource::queryBody(QDate(2025, 3, 1), QDate(2025, 12, 31), {"anrRate", "userPerceivedAnrRate"}),
        R"({"timelineSpec":{"aggregationPeriod":"DAILY",)"
        R"("startTime":{"year":2025,"month":3,"day":1,"timeZone":{"id":"America/Los_Angeles"}},)"
        R"("endTime":{"year":2025,"month":12,"day":31,"timeZone":{"id":"America/Los_Angeles"}}},)"
        R"("metrics":["anrRate","userPerceivedAnrRate"]})");
}

TEST_F(Vitals, QueryRefusedForFreshnessIsRetriedOnceWithTheNamedDay) {
    const QDate from(2025, 3, 1);
    // The refusal gives a full timestamp, of which just the date is used for the retry.
    const std::string refusal =
        "Invalid argument: end time must be at most the current freshness 2025-03-05T00:00:00";
    struct Case {
        const char* name;
        int status;
        std::string message;
        QDate from;
        std::optional<QDate> retriedEnd; // none: the refusal propagates
    };
    // The retry needs status 400, a real calendar date and a day later than from. March 5 works
    // with from on March 4 but not with from on March 5, where no range would be left, and
    // February 30 is no date at all. In the other cases the first error is passed on.
    const Case cases[] = {
        {"named day inside the range", 400, refusal, from, QDate(2025, 3, 5)},
        {"named day on from", 400, refusal, QDate(2025, 3, 5), std::nullopt},
        {"named day after from by one", 400, refusal, QDate(2025, 3, 4), QDate(2025, 3, 5)},
        {"other status", 403, refusal, from, std::nullopt},
        {"no day named", 400, "Invalid argument: metrics", from, std::nullopt},
        {"impossible day named", 400, "at most the current freshness 2025-02-30", from, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeHttp fake;
        // Freshness claims March 8, so the first query ends there although the caller asked for
        // March 10. The refusal then names March 5, as if the service had less data than it
        // announced.
        fake.on("GET /v1beta1/apps/com.a/crashRateMetricSet", json(200, freshness(dayJson(2025, 3, 8))));
        fake.on("POST /v1beta1/apps/com.a/crashRateMetricSet:query",
                json(c.status, R"({"error":{"code":)" + std::to_string(c.status) + R"(,"message":")" +
                                   c.message + R"(","status":"INVALID_ARGUMENT"}})"));
        // Second answer for the same route, reached only when the query is sent again.
        fake.on("POST /v1beta1/apps/com.a/crashRateMetricSet:query",
                json(200, R"({"rows":[)" + row(4, metric("crashRate", R"("0.01")")) + "]}"));
        // With no freshness the ANR set sends no query, so the requests under test are those of
        // the crash set.
        fake.on("GET /v1beta1/apps/com.a/anrRateMetricSet", json(200, "{}"));
        VitalsSource s(fake, "https://reporting.test");
        try {
            const auto days = await(s.rates("com.a", c.from, QDate(2025, 3, 10)));
            ASSERT_TRUE(c.retriedEnd) << c.name << ": no error";
            ASSERT_EQ(days.size(), 1u) << c.name;
            EXPECT_EQ(days[0].crashRate, 0.01);
            // Guards the two indexed reads below: the freshness read, the refused query and the
            // retry.
            ASSERT_GE(fake.requests.size(), 3u);
            EXPECT_EQ(fake.requests[1].body.toStdString(),
                      VitalsSource::queryBody(c.from, QDate(2025, 3, 8),
                                              {"crashRate", "userPerceivedCrashRate", "distinctUsers"}));
            EXPECT_EQ(fake.requests[2].body.toStdString(),
                      VitalsSource::queryBody(c.from, *c.retriedEnd,
                                              {"crashRate", "userPerceivedCrashRate", "distinctUsers"}));
        } catch (const ApiError& e) {
            EXPECT_FALSE(c.retriedEnd) << c.name << ": " << e.text();
            EXPECT_EQ(e.status(), c.status);
            EXPECT_EQ(e.text(), "HTTP " + std::to_string(c.status) +
                                    " — /apps/com.a/crashRateMetricSet:query: " + c.message);
            // The freshness read and the one refused query; the ANR set is never reached after an
            // error.
            EXPECT_EQ(fake.requests.size(), 2u) << c.name;
        }
    }
}

TEST_F(Vitals, SecondRefusalPropagates) {
    const std::string refusal =
        R"({"error":{"code":400,"message":"must be at most the current freshness 2025-03-05"}})";
    http.on("GET /v1beta1/apps/com.a/crashRateMetricSet", json(200, freshness(dayJson(2025, 3, 8))));
    // Registered once but served twice, so the retry ending on March 5 meets the same refusal. The
    // three requests are the freshness read and two queries, after which the source gives up
    // rather than loop.
    http.on("POST /v1beta1/apps/com.a/crashRateMetricSet:query", json(400, refusal));
    EXPECT_THROW(await(source.rates("com.a", QDate(2025, 3, 1), QDate(2025, 3, 10))), ApiError);
    EXPECT_EQ(http.requests.size(), 3u);
}

TEST(VitalsFreshnessEdge, ReadsOnlyFourHundredsThatNameADay) {
    struct Case {
        int status;
        const char* message;
        std::optional<QDate> day;
    };
    // The phrase is matched with case and needs a four-digit year. With two matches the first
    // counts, here 2024-12-31, and a month 13 gives no day. The same message under status 500 is
    // ignored.
    const Case cases[] = {
        {400, "p: x at most the current freshness 2025-03-05 y", QDate(2025, 3, 5)},
        {400, "at most the current freshness 2024-12-31, at most the current freshness 2025-01-02",
         QDate(2024, 12, 31)},
        {400, "at most the current freshness 25-03-05", std::nullopt},
        {400, "At most the current freshness 2025-03-05", std::nullopt},
        {400, "at most the current freshness 2025-13-01", std::nullopt},
        {500, "at most the current freshness 2025-03-05", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(freshnessEdgeFromError(ApiError(c.status, c.message)), c.day) << c.message;
}

TEST_F(Vitals, CrashAndAnrRowsMergePerDayOldestFirst) {
    const std::string fresh = freshness(dayJson(2025, 3, 9));
    http.on("GET /v1beta1/apps/com.a/crashRateMetricSet", json(200, fresh));
    http.on("GET /v1beta1/apps/com.a/anrRateMetricSet", json(200, fresh));
    http.on(
        "POST /v1beta1/apps/com.a/crashRateMetricSet:query",
        json(200, R"({"rows":[)" +
                      row(3, metric("crashRate", R"("0.03")") + "," + metric("distinctUsers", R"("300")")) +
                      "," +
                      row(2, metric("crashRate", R"("0.02")") + "," +
                                 metric("userPerceivedCrashRate", R"("0.002")")) +
                      "]}"));
    http.on("POST /v1beta1/apps/com.a/anrRateMetricSet:query",
            json(200,
                 R"({"rows":[)" +
                     row(3, metric("anrRate", R"("0.004")") + "," + metric("crashRate", R"("0.9")") + "," +
                                metric("distinctUsers", R"("999")")) +
                     "," +
                     row(4, metric("anrRate", R"("0.005")") + "," + metric("userPerceivedAnrRate", "0.001")) +
                     "]}"));
    const auto days = await(source.rates("com.a", QDate(2025, 3, 1), QDate(2025, 3, 9)));

    // A day found in just one set still gets an entry, with the other set's values left empty:
    // March 2 has no ANR rate and March 4 no crash rate.
    const std::vector<VitalsDay> want{
        {QDate(2025, 3, 2), 0.02, 0.002, std::nullopt, std::nullopt, std::nullopt},
        {QDate(2025, 3, 3), 0.03, std::nullopt, 0.004, std::nullopt, 300},
        {QDate(2025, 3, 4), std::nullopt, std::nullopt, 0.005, 0.001, std::nullopt},
    };
    EXPECT_EQ(days, want);
}

TEST(VitalsRows, ValuesAsTextOrNumberAndMissingOnes) {
    // A metric with no decimal value or a null one is skipped, even when its name is missing, and
    // unknown names are ignored. A row without a start time object is dropped, while March 2 is
    // kept as a day without values.
    const auto days =
        parse(R"({"rows":[)" +
              row(1, metric("crashRate", R"("0.0125")") + "," + metric("anrRate", "0.5") + "," +
                         metric("userPerceivedCrashRate", "null") + "," +
                         R"({"metric":"userPerceivedAnrRate"},{"decimalValue":null},)" +
                         metric("unknownMetric", R"("7")") + "," + metric("distinctUsers", R"("1234.5")")) +
              R"(,{"metrics":[]},{"startTime":"2025-03-01","metrics":[]},)" + row(2, "") + "]}");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0], (VitalsDay{QDate(2025, 3, 1), 0.0125, std::nullopt, 0.5, std::nullopt, 1235}));
    EXPECT_EQ(days[1], (VitalsDay{QDate(2025, 3, 2)}));
    EXPECT_TRUE(parse("{}").empty());
    EXPECT_TRUE(parse(R"({"rows":null})").empty());
}

TEST(VitalsRows, DistinctUsersRoundHalvesAwayFromZero) {
    // The halves show that this is not rounding to even, which would turn 1234.5 into 1234 and 0.5
    // into 0. Text and number follow the same rule, and exponents are read, so 1e3 is 1000.
    const std::pair<const char*, std::int64_t> cases[] = {
        {R"("1234.5")", 1235}, {R"("1234.4")", 1234}, {"1234.5", 1235}, {R"("0.5")", 1}, {R"("1e3")", 1000}};
    for (const auto& [value, users] : cases)
        EXPECT_EQ(parse(R"({"rows":[)" + row(1, metric("distinctUsers", value)) + "]}").at(0).users, users)
            << value;
}

TEST(VitalsRows, MalformedRowsFailTheWholeAnswer) {
    // One bad row rejects the whole answer. Numbers must be finite and used to the last character,
    // so "0.1x", "nan" and "1e400" fail; "1e300" fits a double but not a 64-bit user count. A
    // metric name may be missing only when there is no value, and a start time may be absent but
    // not incomplete.
    const std::string cases[] = {
        R"({"rows":[)" + row(1, metric("crashRate", R"("abc")")) + "]}",
        R"({"rows":[)" + row(1, metric("crashRate", R"("0.1x")")) + "]}",
        R"({"rows":[)" + row(1, metric("crashRate", R"("")")) + "]}",
        R"({"rows":[)" + row(1, metric("crashRate", R"("nan")")) + "]}",
        R"({"rows":[)" + row(1, metric("crashRate", R"("1e400")")) + "]}",
        R"({"rows":[)" + row(1, metric("distinctUsers", R"("1e300")")) + "]}",
        R"({"rows":[)" + row(1, metric("crashRate", "true")) + "]}",
        R"({"rows":[)" + row(1, R"({"decimalValue":{"value":"0.1"}})") + "]}",
        R"({"rows":[)" + row(1, R"({"metric":3,"decimalValue":{"value":"0.1"}})") + "]}",
        R"({"rows":[)" + row(1, R"({"metric":"crashRate","decimalValue":"0.1"})") + "]}",
        R"({"rows":[)" + row(1, R"("crashRate")") + "]}",
        R"({"rows":[{"startTime":{"year":2025,"month":3},"metrics":[]}]})",
        R"({"rows":[{"startTime":{"year":"2025","month":3,"day":1}}]})",
        R"({"rows":[{"startTime":{"year":2025,"month":3,"day":1.5}}]})",
        R"({"rows":[{"startTime":{"year":2025,"month":2,"day":30}}]})",
        R"({"rows":[{"startTime":{"year":2025,"month":3,"day":1},"metrics":{}}]})",
        R"({"rows":[1]})",
        R"({"rows":{}})",
        R"([])",
    };
    for (const auto& c : cases)
        EXPECT_THROW(parse(c), FormatError) << c;
}

TEST_F(Vitals, IssuesComeMostReportsFirstWithDefaults) {
    // Sets English for the whole test to show that the placeholder for a missing cause does not
    // follow the language.
    const ScopedLang lang(AppLang::en);
    http.on(
        "GET /v1beta1/apps/com.a/errorIssues:search",
        json(
            200,
            R"({"errorIssues":[)"
            R"({"name":"apps/com.a/errorIssues/small","type":"ANR","errorReportCount":3,"distinctUsers":"2"},)"
            R"({"name":"apps/com.a/errorIssues/big","type":"CRASH","cause":"java.lang.NullPointerException",)"
            R"("location":"com.a.Main.onCreate","errorReportCount":"17","distinctUsers":"9",)"
            R"("lastErrorReportTime":"2025-03-05T10:11:12.123456789Z"},)"
            R"({"errorReportCount":"many","distinctUsers":2.5,"lastErrorReportTime":"yesterday","cause":null}],)"
            R"("nextPageToken":"more"})"));
    const auto issues = await(source.issues("com.a"));

    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url.query().toStdString(), "pageSize=50");
    // The order is by report count, 17, 3, then 0, not by arrival. Counts may be text or number;
    // "many" and 2.5 fall back to 0 instead of failing. Digits past the microsecond are cut off,
    // so .123456789 becomes .123456. The offered next page is not fetched.
    const std::vector<ErrorIssue> want{
        {"apps/com.a/errorIssues/big", "CRASH", "java.lang.NullPointerException", "com.a.Main.onCreate", 17,
         9, DateTime::parse("2025-03-05T10:11:12.123456Z")},
        {"apps/com.a/errorIssues/small", "ANR", "(bilinmiyor)", "", 3, 2, std::nullopt},
        {"", "CRASH", "(bilinmiyor)", "", 0, 0, std::nullopt},
    };
    EXPECT_EQ(issues, want);
}

TEST(VitalsIssues, LastSeenIsNoneWhenItDoesNotParse) {
    // A signed six-digit year is read when the time fits: +002025 equals 2025. Years such as
    // 583908 lie beyond what 64-bit microseconds can hold and give none, as does February 30.
    const std::pair<const char*, std::optional<DateTime>> cases[] = {
        {"2025-03-05T10:11:12Z", DateTime::fromUtcMicros(1'741'169'472'000'000)},
        {"+002025-03-05T10:11:12Z", DateTime::fromUtcMicros(1'741'169'472'000'000)},
        {"+583908-03-05T10:11:12-05:30", std::nullopt},
        {"-999999-01-01T00:00:00Z", std::nullopt},
        {"2025-02-30T10:11:12Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, time] : cases)
        EXPECT_EQ(
            parseIssueList(std::string(R"({"errorIssues":[{"lastErrorReportTime":")") + text + R"("}]})")
                .at(0)
                .lastSeen,
            time)
            << text;
}

TEST(VitalsIssues, MalformedIssuesFail) {
    // Text that is no time just leaves the field empty, but a number in its place is a wrong type
    // and throws.
    const char* cases[] = {
        R"({"errorIssues":[{"lastErrorReportTime":5}]})",
        R"({"errorIssues":[{"name":5}]})",
        R"({"errorIssues":["x"]})",
        R"({"errorIssues":{}})",
    };
    for (const char* c : cases)
        EXPECT_THROW(parseIssueList(c), FormatError) << c;
    // A missing list means that there are no issues, whereas an object in its place is an error.
    EXPECT_TRUE(parseIssueList("{}").empty());
}

TEST_F(Vitals, SampleReportAsksForOneReportOfTheIssue) {
    struct Case {
        const char* name;
        std::string answer;
        std::optional<std::string> text;
    };
    // No report and a report without text both give no value. If the service sends more than the
    // one report asked for, the first is used.
    const Case cases[] = {
        {"none", "{}", std::nullopt},
        {"empty", R"({"errorReports":[]})", std::nullopt},
        {"some", R"({"errorReports":[{"reportText":"FATAL EXCEPTION: main"},{"reportText":"second"}]})",
         "FATAL EXCEPTION: main"},
        {"without text", R"({"errorReports":[{"name":"r"}]})", std::nullopt},
    };
    ErrorIssue issue;
    // The filter takes only the last path segment of this id, abc123, not the full resource name.
    issue.id = "apps/com.a/errorIssues/abc123";
    for (const auto& c : cases) {
        FakeHttp fake;
        fake.on("GET /v1beta1/apps/com.a/errorReports:search", json(200, c.answer));
        VitalsSource s(fake, "https://reporting.test");
        EXPECT_EQ(await(s.sampleReport("com.a", issue)), c.text) << c.name;
        ASSERT_EQ(fake.requests.size(), 1u);
        EXPECT_EQ(param(fake.requests[0], "pageSize"), "1");
        EXPECT_EQ(param(fake.requests[0], "filter"), "errorIssueId = abc123");
        // Spaces must go out as %20 and the equals sign inside the filter as %3D, so that it isn't
        // taken for the one between key and value.
        EXPECT_EQ(fake.requests[0].url.query(QUrl::FullyEncoded).toStdString(),
                  "pageSize=1&filter=errorIssueId%20%3D%20abc123");
    }
    http.on("GET /v1beta1/apps/com.a/errorReports:search",
            json(200, R"({"errorReports":[{"reportText":1}]})"));
    // Text of the wrong type throws, unlike absent text, which gives no value.
    EXPECT_THROW(await(source.sampleReport("com.a", issue)), FormatError);
}
