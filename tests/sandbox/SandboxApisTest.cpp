#include "sandbox/Sandbox.h"
#include "sandbox/SandboxData.h"

#include <httplib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>
#include <set>

namespace {

using sandbox::Day;

QJsonDocument doc(const httplib::Result& res) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(res->body));
}

QJsonObject json(const httplib::Result& res) {
    return doc(res).object();
}

std::string dayJson(Day day) {
    const std::chrono::year_month_day ymd(day);
    return "{\"year\":" + std::to_string(static_cast<int>(ymd.year())) +
           ",\"month\":" + std::to_string(static_cast<unsigned>(ymd.month())) +
           ",\"day\":" + std::to_string(static_cast<unsigned>(ymd.day())) +
           ",\"timeZone\":{\"id\":\"America/Los_Angeles\"}}";
}

Day dayOf(const QJsonObject& o) {
    return std::chrono::sys_days(std::chrono::year_month_day{
        std::chrono::year(o["year"].toInt()), std::chrono::month(static_cast<unsigned>(o["month"].toInt())),
        std::chrono::day(static_cast<unsigned>(o["day"].toInt()))});
}

// A running sandbox and a live access token for it.
class SandboxApisTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox.start());
        auto res =
            cli().Post("/token", httplib::Params{{"grant_type", "refresh_token"},
                                                 {"refresh_token", sandbox.oauth().issueRefreshToken()},
                                                 {"client_id", sandbox::OAuthService::clientId()},
                                                 {"client_secret", sandbox::OAuthService::clientSecret()}});
        ASSERT_TRUE(res);
        token = json(res)["access_token"].toString().toStdString();
        ASSERT_FALSE(token.empty());
    }

    httplib::Client cli() const {
        httplib::Client c("127.0.0.1", sandbox.port());
        c.set_read_timeout(std::chrono::seconds(10));
        return c;
    }
    httplib::Headers auth() const { return {{"Authorization", "Bearer " + token}}; }
    httplib::Result get(const std::string& path) const { return cli().Get(path, auth()); }
    httplib::Result post(const std::string& path, const std::string& body) const {
        return cli().Post(path, auth(), body, "application/json");
    }

    static std::string publisher(const std::string& pkg) {
        return "/androidpublisher/v3/applications/" + pkg;
    }

    Sandbox sandbox;
    std::string token;
};

const std::string kLive = "com.example.habitloop";
const std::string kAdmob = "/v1/accounts/pub-3940256099942544";

TEST_F(SandboxApisTest, EveryApiRouteNeedsAToken) {
    // A route and the method it answers.
    struct Case {
        const char* method;
        std::string path;
    };
    const Case cases[] = {
        {"GET", "/v1beta1/apps/" + kLive + "/crashRateMetricSet"},
        {"POST", "/v1beta1/apps/" + kLive + "/anrRateMetricSet:query"},
        {"GET", "/v1beta1/apps/" + kLive + "/errorIssues:search"},
        {"GET", "/v1beta1/apps/" + kLive + "/errorReports:search"},
        {"POST", publisher(kLive) + "/edits"},
        {"GET", publisher(kLive) + "/reviews"},
        {"POST", publisher(kLive) + "/reviews/gp:x:reply"},
        {"GET", "/storage/v1/b/pubsite_prod_111/o/stats%2Finstalls%2Fx.csv?alt=media"},
        {"GET", "/v1/accounts"},
        {"GET", kAdmob + "/apps"},
        {"POST", kAdmob + "/networkReport:generate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto res =
            std::string(c.method) == "GET" ? cli().Get(c.path) : cli().Post(c.path, "{}", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
        EXPECT_EQ(json(res)["error"].toObject()["status"].toString(), "UNAUTHENTICATED");
    }
}

TEST_F(SandboxApisTest, MetricSetsAnswerUpToTheirFreshness) {
    for (const std::string set : {"crashRateMetricSet", "anrRateMetricSet"}) {
        SCOPED_TRACE(set);
        const std::string path = "/v1beta1/apps/" + kLive + "/" + set;
        const auto freshnesses = json(get(path))["freshnessInfo"].toObject()["freshnesses"].toArray();
        QJsonObject daily;
        for (const auto& f : freshnesses)
            if (f.toObject()["aggregationPeriod"] == "DAILY")
                daily = f.toObject()["latestEndTime"].toObject();
        ASSERT_FALSE(daily.isEmpty());
        EXPECT_EQ(daily["timeZone"].toObject()["id"].toString(), "America/Los_Angeles");
        const Day fresh = dayOf(daily);
        EXPECT_EQ(fresh, sandbox::today() - std::chrono::days(1));

        const std::string metric = set == "crashRateMetricSet" ? "crashRate" : "anrRate";
        auto query = [&](Day from, Day to, const std::string& extra = "") {
            return post(path + ":query",
                        "{\"timelineSpec\":{\"aggregationPeriod\":\"DAILY\",\"startTime\":" + dayJson(from) +
                            ",\"endTime\":" + dayJson(to) + "},\"metrics\":[\"" + metric +
                            "\",\"distinctUsers\"]" + extra + "}");
        };
        auto ok = query(fresh - std::chrono::days(90), fresh);
        ASSERT_EQ(ok->status, 200) << ok->body;
        const auto rows = json(ok)["rows"].toArray();
        ASSERT_EQ(rows.size(), 90); // the end is exclusive
        EXPECT_EQ(dayOf(rows.first().toObject()["startTime"].toObject()), fresh - std::chrono::days(90));
        for (const auto& row : rows) {
            const auto metrics = row.toObject()["metrics"].toArray();
            ASSERT_EQ(metrics.size(), 2);
            const double rate =
                metrics[0].toObject()["decimalValue"].toObject()["value"].toString().toDouble();
            EXPECT_EQ(metrics[0].toObject()["metric"].toString().toStdString(), metric);
            EXPECT_GT(rate, 0.0);
            EXPECT_LT(rate, 0.05);
            EXPECT_GT(metrics[1].toObject()["decimalValue"].toObject()["value"].toString().toLongLong(), 0);
        }

        auto paged = query(fresh - std::chrono::days(90), fresh, ",\"pageSize\":60");
        EXPECT_EQ(json(paged)["rows"].toArray().size(), 60);
        EXPECT_FALSE(json(paged)["nextPageToken"].toString().isEmpty());

        auto late = query(fresh - std::chrono::days(90), sandbox::today());
        ASSERT_EQ(late->status, 400);
        const auto match = QRegularExpression(R"(at most the current freshness (\d{4}-\d{2}-\d{2}))")
                               .match(json(late)["error"].toObject()["message"].toString());
        ASSERT_TRUE(match.hasMatch()) << late->body;
        EXPECT_EQ(match.captured(1).toStdString(), sandbox::isoDay(fresh));
    }
}

TEST_F(SandboxApisTest, ErrorIssuesLeadToTheirReports) {
    const auto issues =
        json(get("/v1beta1/apps/" + kLive + "/errorIssues:search?pageSize=50"))["errorIssues"].toArray();
    ASSERT_FALSE(issues.isEmpty());
    for (const auto& value : issues) {
        const auto issue = value.toObject();
        const QString name = issue["name"].toString();
        EXPECT_TRUE(name.startsWith(QString::fromStdString("apps/" + kLive + "/errorIssues/")))
            << name.toStdString();
        EXPECT_TRUE(issue["type"] == "CRASH" || issue["type"] == "ANR");
        EXPECT_FALSE(issue["cause"].toString().isEmpty());
        EXPECT_FALSE(issue["location"].toString().isEmpty());
        EXPECT_GT(issue["errorReportCount"].toString().toLongLong(), 0); // int64 travels as text
        EXPECT_GT(issue["distinctUsers"].toString().toLongLong(), 0);
        EXPECT_TRUE(issue["lastErrorReportTime"].toString().endsWith("Z"));
    }
    const QString name = issues.first().toObject()["name"].toString();
    const std::string id = name.section('/', -1).toStdString();
    auto res =
        cli().Get(httplib::append_query_params("/v1beta1/apps/" + kLive + "/errorReports:search",
                                               {{"pageSize", "1"}, {"filter", "errorIssueId = " + id}}),
                  auth());
    const auto reports = json(res)["errorReports"].toArray();
    ASSERT_EQ(reports.size(), 1) << res->body;
    EXPECT_EQ(reports[0].toObject()["issue"].toString(), name);
    EXPECT_FALSE(reports[0].toObject()["reportText"].toString().isEmpty());
    auto none = cli().Get(httplib::append_query_params("/v1beta1/apps/" + kLive + "/errorReports:search",
                                                       {{"filter", "errorIssueId = nosuchissue"}}),
                          auth());
    EXPECT_EQ(none->body, "{}");
}

TEST_F(SandboxApisTest, ConsoleAndStorePageTellEachAppState) {
    // An app of the catalogue and what the store page and the console say about it.
    struct Case {
        const char* package;
        int store;
        int edit;
        const char* productionStatus; // of the first production release; "" for none
    };
    const Case cases[] = {
        {"com.example.habitloop", 200, 200, "completed"},  {"com.example.sleepwell", 404, 200, "completed"},
        {"com.example.recipebox", 404, 200, ""},           {"com.example.focustimer", 404, 200, "draft"},
        {"com.example.pixelpets", 404, 200, "inProgress"}, {"com.example.transitbuddy", 404, 403, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        auto page = cli().Get(std::string("/store/apps/details?id=") + c.package + "&hl=en");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, c.store);
        if (c.store == 200) {
            EXPECT_NE(page->body.find("<meta property=\"og:image\" content=\"http://"), std::string::npos);
        }

        auto edit = post(publisher(c.package) + "/edits", "{}");
        ASSERT_EQ(edit->status, c.edit) << edit->body;
        if (c.edit != 200) {
            EXPECT_TRUE(json(edit)["error"].toObject()["message"].toString().contains("suspended"));
            continue;
        }
        const std::string base = publisher(c.package) + "/edits/" + json(edit)["id"].toString().toStdString();
        QString production = "";
        for (const auto& t : json(get(base + "/tracks"))["tracks"].toArray())
            if (t.toObject()["track"] == "production" && !t.toObject()["releases"].toArray().isEmpty())
                production = t.toObject()["releases"].toArray()[0].toObject()["status"].toString();
        EXPECT_EQ(production.toStdString(), c.productionStatus);
        const std::string language = json(get(base + "/details"))["defaultLanguage"].toString().toStdString();
        ASSERT_FALSE(language.empty());
        const auto icons = json(get(base + "/listings/" + language + "/icon"))["images"].toArray();
        ASSERT_EQ(icons.size(), 1);
        const std::string url = icons[0].toObject()["url"].toString().toStdString();
        for (const std::string size : {"", "=s44", "=w640-h360"}) {
            auto png = cli().Get(url.substr(sandbox.baseUrl().size()) + size);
            EXPECT_EQ(png->body.substr(0, 4), "\x89PNG") << size;
        }
        EXPECT_EQ(cli().Delete(base, auth())->status, 204);
        EXPECT_EQ(get(base + "/tracks")->status, 404);
    }
    EXPECT_EQ(sandbox.publisher().openEdits(), 0);

    sandbox.catalog().suspend(kLive);
    EXPECT_EQ(post(publisher(kLive) + "/edits", "{}")->status, 403);
    EXPECT_EQ(cli().Get("/store/apps/details?id=" + kLive + "&hl=en")->status, 404);
    sandbox.storePages().setStatus(kLive, 503);
    EXPECT_EQ(cli().Get("/store/apps/details?id=" + kLive + "&hl=en")->status, 503);
    sandbox.catalog().suspend("com.example.transitbuddy", false);
    EXPECT_EQ(post(publisher("com.example.transitbuddy") + "/edits", "{}")->status, 200);
}

TEST_F(SandboxApisTest, ReviewsPageAndRepliesStick) {
    const std::string path = publisher(kLive) + "/reviews";
    std::vector<std::string> ids;
    std::string pageToken;
    int total = -1;
    do {
        httplib::Params params{{"maxResults", "20"}};
        if (!pageToken.empty()) params.emplace("token", pageToken);
        auto res = cli().Get(httplib::append_query_params(path, params), auth());
        ASSERT_EQ(res->status, 200) << res->body;
        const auto page = json(res);
        total = page["pageInfo"].toObject()["totalResults"].toInt();
        for (const auto& r : page["reviews"].toArray()) {
            const auto user = r.toObject()["comments"].toArray()[0].toObject()["userComment"].toObject();
            EXPECT_GE(user["starRating"].toInt(), 1);
            EXPECT_LE(user["starRating"].toInt(), 5);
            EXPECT_GT(user["lastModified"].toObject()["seconds"].toString().toLongLong(), 1600000000);
            EXPECT_FALSE(user["text"].toString().trimmed().isEmpty());
            EXPECT_FALSE(user["appVersionName"].toString().isEmpty());
            ids.push_back(r.toObject()["reviewId"].toString().toStdString());
        }
        pageToken = page["tokenPagination"].toObject()["nextPageToken"].toString().toStdString();
        ASSERT_LT(ids.size(), 1000u);
    } while (!pageToken.empty());
    EXPECT_GT(total, 20);
    EXPECT_EQ(static_cast<int>(ids.size()), total);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());

    auto reply = post(path + "/" + ids.back() + ":reply", R"({"replyText":"Thanks, fixed in 2.1!"})");
    ASSERT_EQ(reply->status, 200) << reply->body;
    EXPECT_EQ(json(reply)["result"].toObject()["replyText"].toString(), "Thanks, fixed in 2.1!");
    EXPECT_FALSE(json(reply)["result"].toObject()["lastEdited"].toObject()["seconds"].toString().isEmpty());
    const auto all = json(cli().Get(path + "?maxResults=1000", auth()))["reviews"].toArray();
    const auto last = all.last().toObject()["comments"].toArray();
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[1].toObject()["developerComment"].toObject()["text"].toString(), "Thanks, fixed in 2.1!");

    EXPECT_EQ(
        post(path + "/" + ids[0] + ":reply", "{\"replyText\":\"" + std::string(351, 'x') + "\"}")->status,
        400);
    EXPECT_EQ(post(path + "/gp:nosuchreview:reply", R"({"replyText":"hi"})")->status, 404);
}

TEST_F(SandboxApisTest, AReplyTakesThePlaceOfTheOneBefore) {
    const std::string path = publisher(kLive) + "/reviews";
    const auto developerComment = [&](const std::string& id) {
        QJsonObject found;
        for (const auto& r : json(get(path + "?maxResults=1000"))["reviews"].toArray())
            if (r.toObject()["reviewId"].toString().toStdString() == id) {
                const auto comments = r.toObject()["comments"].toArray();
                EXPECT_LE(comments.size(), 2) << "one user comment, at most one reply";
                if (comments.size() == 2) found = comments[1].toObject()["developerComment"].toObject();
            }
        return found;
    };
    std::string id;
    for (const auto& r : json(get(path + "?maxResults=1000"))["reviews"].toArray())
        if (id.empty() && r.toObject()["comments"].toArray().size() == 2)
            id = r.toObject()["reviewId"].toString().toStdString();
    ASSERT_FALSE(id.empty()) << "the catalogue answers some reviews";
    const QJsonObject before = developerComment(id);
    for (const char* text : {"Fixed in 2.1, thanks!", "Fixed in 2.2 for good."}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(post(path + "/" + id + ":reply", std::string(R"({"replyText":")") + text + R"("})")->status,
                  200);
        const QJsonObject now = developerComment(id);
        EXPECT_EQ(now["text"].toString(), text);
        EXPECT_GT(now["lastModified"].toObject()["seconds"].toString().toLongLong(),
                  before["lastModified"].toObject()["seconds"].toString().toLongLong());
    }
}

TEST_F(SandboxApisTest, InstallReportsAreUtf16LittleEndianWithAMark) {
    const Day today = sandbox::today();
    const Day lastMonth =
        today - std::chrono::days(static_cast<unsigned>(std::chrono::year_month_day(today).day()));
    const std::string month = sandbox::compactDay(lastMonth).substr(0, 6);
    auto object = [&](const std::string& bucket, const std::string& pkg, const std::string& kind) {
        return get("/storage/v1/b/" + bucket + "/o/stats%2Finstalls%2Finstalls_" + pkg + "_" + month + "_" +
                   kind + ".csv?alt=media");
    };
    // A report kind and what its header and rows must hold.
    struct Case {
        const char* kind;
        QStringList columns;
        int rowsPerDay;
    };
    const Case cases[] = {
        {"overview",
         {"Date", "Package Name", "Daily Device Installs", "Daily Device Uninstalls",
          "Active Device Installs"},
         1},
        {"country",
         {"Date", "Package Name", "Country", "Daily Device Installs", "Active Device Installs"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto res = object("pubsite_prod_111", kLive, c.kind);
        ASSERT_EQ(res->status, 200) << res->body;
        const std::string& bytes = res->body;
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        ASSERT_EQ(bytes.size() % 2, 0u);
        EXPECT_EQ(bytes[3], '\0'); // "D" of Date, low byte first
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2),
                                                static_cast<qsizetype>(bytes.size() / 2 - 1));
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        const QStringList header = lines.first().split(',');
        for (const QString& column : c.columns)
            EXPECT_TRUE(header.contains(column)) << column.toStdString();
        const int days =
            static_cast<int>(static_cast<unsigned>(std::chrono::year_month_day(lastMonth).day()));
        if (c.rowsPerDay) {
            EXPECT_EQ(lines.size() - 1, days * c.rowsPerDay);
        }
        EXPECT_TRUE(lines[1].startsWith(
            QString::fromStdString(sandbox::isoDay(lastMonth - std::chrono::days(days - 1)))));
    }
    // The app's reports live in one bucket only; another bucket and a missing month say 404.
    EXPECT_EQ(object("pubsite_prod_222", kLive, "overview")->status, 404);
    EXPECT_EQ(object("pubsite_prod_111", kLive, "weekly")->status, 404);
    EXPECT_EQ(object("pubsite_prod_222", "com.example.trailmate", "overview")->status, 200);
    auto missing = object("pubsite_prod_111", "com.example.focustimer", "overview");
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(json(missing)["error"].toObject()["code"].toInt(), 404);
    auto unencoded = get("/storage/v1/b/pubsite_prod_111/o/stats/installs/installs_" + kLive + "_" + month +
                         "_overview.csv?alt=media");
    EXPECT_EQ(unencoded->status, 404);
    EXPECT_EQ(object("pubsite_prod_333", kLive, "overview")->status, 403);
    sandbox.storage().setBucketReadable("pubsite_prod_111", false);
    EXPECT_EQ(object("pubsite_prod_111", kLive, "overview")->status, 403);
}

TEST_F(SandboxApisTest, AdMobListsAppsAndReportsEarnings) {
    const auto accounts = json(get("/v1/accounts"))["account"].toArray();
    ASSERT_EQ(accounts.size(), 1);
    const std::string account = accounts[0].toObject()["name"].toString().toStdString();
    EXPECT_EQ(account, "accounts/" + sandbox::AdMobService::publisherId());

    std::map<std::string, QJsonObject> apps;
    std::string pageToken;
    do {
        auto res =
            get("/v1/" + account + "/apps?pageSize=2" + (pageToken.empty() ? "" : "&pageToken=" + pageToken));
        ASSERT_EQ(res->status, 200) << res->body;
        for (const auto& a : json(res)["apps"].toArray())
            apps[a.toObject()["appId"].toString().toStdString()] = a.toObject();
        pageToken = json(res)["nextPageToken"].toString().toStdString();
    } while (!pageToken.empty());
    ASSERT_TRUE(apps.count(sandbox::AdMobService::unlinkedAppId()));
    EXPECT_FALSE(apps[sandbox::AdMobService::unlinkedAppId()].contains("linkedAppInfo"));
    const std::string linked = sandbox.catalog().profile(kLive).admobAppId;
    ASSERT_TRUE(apps.count(linked));
    EXPECT_EQ(apps[linked]["linkedAppInfo"].toObject()["appStoreId"].toString().toStdString(), kLive);

    sandbox.catalog().setCurrency("EUR");
    const Day to = sandbox::today(), from = to - std::chrono::days(90);
    auto res = post("/v1/" + account + "/networkReport:generate",
                    "{\"reportSpec\":{\"dateRange\":{\"startDate\":" + dayJson(from) +
                        ",\"endDate\":" + dayJson(to) +
                        "},\"dimensions\":[\"DATE\",\"APP\"],\"maxReportRows\":100000,\"metrics\":["
                        "\"ESTIMATED_EARNINGS\",\"IMPRESSIONS\",\"AD_REQUESTS\",\"MATCHED_REQUESTS\"]}}");
    ASSERT_EQ(res->status, 200) << res->body.substr(0, 300);
    const auto elements = doc(res).array();
    ASSERT_GE(elements.size(), 3);
    EXPECT_EQ(
        elements.first().toObject()["header"].toObject()["localizationSettings"].toObject()["currencyCode"],
        "EUR");
    std::set<std::string> reported;
    for (qsizetype i = 1; i + 1 < elements.size(); ++i) {
        const auto row = elements[i].toObject()["row"].toObject();
        const auto dims = row["dimensionValues"].toObject();
        const auto metrics = row["metricValues"].toObject();
        EXPECT_EQ(dims["DATE"].toObject()["value"].toString().size(), 8);
        reported.insert(dims["APP"].toObject()["value"].toString().toStdString());
        EXPECT_GT(metrics["ESTIMATED_EARNINGS"].toObject()["microsValue"].toString().toLongLong(), 0);
        const qint64 requests = metrics["AD_REQUESTS"].toObject()["integerValue"].toString().toLongLong();
        const qint64 matched = metrics["MATCHED_REQUESTS"].toObject()["integerValue"].toString().toLongLong();
        const qint64 impressions = metrics["IMPRESSIONS"].toObject()["integerValue"].toString().toLongLong();
        EXPECT_GE(requests, matched);
        EXPECT_GE(matched, impressions);
    }
    EXPECT_EQ(reported.size(), apps.size());
    EXPECT_EQ(elements.last().toObject()["footer"].toObject()["matchingRowCount"].toString().toLongLong(),
              elements.size() - 2);
}

// One dimension alone adds the figures up over the other; past maxReportRows rows stop but are still counted.
TEST_F(SandboxApisTest, AdMobReportGroupsByOneDimensionAndStopsAtMaxRows) {
    const Day to = sandbox::today(), from = to - std::chrono::days(9);
    auto report = [&](const std::string& dimension, int maxRows) {
        auto res = post("/v1/accounts/" + sandbox::AdMobService::publisherId() + "/networkReport:generate",
                        "{\"reportSpec\":{\"dateRange\":{\"startDate\":" + dayJson(from) +
                            ",\"endDate\":" + dayJson(to) + "},\"dimensions\":[\"" + dimension +
                            "\"],\"maxReportRows\":" + std::to_string(maxRows) +
                            ",\"metrics\":[\"CLICKS\",\"ESTIMATED_EARNINGS\"]}}");
        EXPECT_EQ(res->status, 200) << res->body.substr(0, 300);
        return doc(res).array();
    };
    auto matching = [](const QJsonArray& elements) {
        return elements.last().toObject()["footer"].toObject()["matchingRowCount"].toString().toLongLong();
    };
    auto first = [](const QJsonArray& elements) { return elements[1].toObject()["row"].toObject(); };

    const auto byDate = report("DATE", 3);
    ASSERT_EQ(byDate.size(), 3 + 2);
    EXPECT_EQ(matching(byDate), 10);
    EXPECT_EQ(first(byDate)["dimensionValues"].toObject().keys(), QStringList{"DATE"});
    EXPECT_EQ(first(byDate)["metricValues"].toObject().keys(), (QStringList{"CLICKS", "ESTIMATED_EARNINGS"}));

    const auto byApp = report("APP", 100000);
    ASSERT_GE(byApp.size(), 2 + 2);
    EXPECT_EQ(matching(byApp), byApp.size() - 2);
    EXPECT_EQ(first(byApp)["dimensionValues"].toObject().keys(), QStringList{"APP"});
}

TEST_F(SandboxApisTest, FaultsAndLatencyReachTheNewRoutes) {
    const std::string paths[] = {"/v1beta1/apps/" + kLive + "/errorIssues:search",
                                 publisher(kLive) + "/reviews", "/v1/accounts"};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        sandbox.faults().add({.pathPrefix = path, .status = 503});
        EXPECT_EQ(get(path)->status, 503);
        EXPECT_EQ(get(path)->status, 200);
    }
    using Clock = std::chrono::steady_clock;
    sandbox.requests().setLatency(200);
    const auto started = Clock::now();
    EXPECT_EQ(get("/v1/accounts")->status, 200);
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(190));
}

TEST(SandboxData, ManyAppsCycleThroughEveryStateAndRepeat) {
    Sandbox big(Sandbox::Options{.apps = 240});
    Sandbox again(Sandbox::Options{.apps = 240});
    std::map<sandbox::Release, int> states;
    for (const auto& app : big.catalog().apps()) {
        const auto& p = big.catalog().profile(app.packageName);
        ++states[p.release];
        EXPECT_EQ(p.scale, again.catalog().profile(app.packageName).scale);
    }
    EXPECT_EQ(states.size(), 6u);
    const auto& p = big.catalog().profile(big.catalog().apps()[200].packageName);
    const Day day = sandbox::today() - std::chrono::days(30);
    EXPECT_EQ(sandbox::installs(p, day).activeDeviceInstalls,
              sandbox::installs(again.catalog().profile(p.packageName), day).activeDeviceInstalls);
    EXPECT_EQ(sandbox::utf16le("Aé€😀"), std::string("\xFF\xFE"
                                                    "A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE",
                                                    12));
}

} // namespace
