#include "google/AdMobSource.h"

#include "core/l10n.h"

#include <QUrlQuery>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {
using simdjson::dom::element;
using simdjson::dom::object;

// A text value where one is expected; a missing or differently typed value counts as none.
std::optional<std::string_view> textOf(simdjson::simdjson_result<element> v) {
    std::string_view s;
    if (v.get_string().get(s)) return std::nullopt;
    return s;
}

std::optional<std::int64_t> decimal(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-') return std::nullopt;
    }
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// An int64 metric: the API sends it as decimal text; a plain JSON integer is taken as well.
std::int64_t metric(simdjson::simdjson_result<element> v) {
    if (const auto s = textOf(v)) return decimal(*s).value_or(0);
    std::int64_t i = 0;
    return v.get_int64().get(i) ? 0 : i;
}

// The length as the API counts it: UTF-16 code units.
std::size_t utf16Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

[[noreturn]] void badDate(std::string_view text) {
    throw FormatError("Invalid date in the AdMob report: " + std::string(text));
}

int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') badDate(text);
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// YYYYMMDD; anything else, a day that does not exist included, fails the whole report.
QDate reportDay(std::string_view text) {
    // Eight code units but more bytes: not all digits.
    if (text.size() != 8) badDate(text);
    const QDate day(digitsAt(text, 0, 4), digitsAt(text, 4, 2), digitsAt(text, 6, 2));
    if (!day.isValid()) badDate(text);
    return day;
}

std::string reportRequest(QDate from, QDate to) {
    return R"({"reportSpec":{"dateRange":{"startDate":)" + AdMobSource::date(from) + R"(,"endDate":)" +
           AdMobSource::date(to) +
           R"(},"dimensions":["DATE","APP"],"maxReportRows":100000,)"
           R"("metrics":["ESTIMATED_EARNINGS","IMPRESSIONS","AD_REQUESTS","MATCHED_REQUESTS"]}})";
}
} // namespace

std::string AdMobSource::date(QDate day) {
    return R"({"day":)" + std::to_string(day.day()) + R"(,"month":)" + std::to_string(day.month()) +
           R"(,"year":)" + std::to_string(day.year()) + "}";
}

std::vector<object> networkReportJson(element answer) {
    std::vector<object> out;
    object single;
    if (!answer.get_object().get(single)) {
        out.push_back(single);
        return out;
    }
    simdjson::dom::array items;
    if (answer.get_array().get(items)) return out;
    for (element e : items) {
        object o;
        if (!e.get_object().get(o)) out.push_back(o);
    }
    return out;
}

ParsedNetworkReport parseNetworkReport(const std::vector<object>& elements) {
    ParsedNetworkReport report;
    std::unordered_map<std::string, std::size_t> nameIndex;
    for (const object& el : elements) {
        if (const auto code = textOf(el["header"]["localizationSettings"]["currencyCode"]);
            code && !code->empty())
            report.currency = std::string(*code);
        element row;
        if (el["row"].get(row)) continue;
        const auto dims = row["dimensionValues"];
        const auto metrics = row["metricValues"];
        const auto dateText = textOf(dims["DATE"]["value"]);
        const auto appId = textOf(dims["APP"]["value"]);
        if (!dateText || utf16Length(*dateText) != 8 || !appId) continue;
        std::string id(*appId);
        if (const auto label = textOf(dims["APP"]["displayLabel"])) {
            const auto [it, added] = nameIndex.try_emplace(id, report.names.size());
            if (added)
                report.names.emplace_back(id, std::string(*label));
            else
                report.names[it->second].second = std::string(*label);
        }
        const double earnings =
            static_cast<double>(metric(metrics["ESTIMATED_EARNINGS"]["microsValue"])) / 1e6;
        const QDate day = reportDay(*dateText);
        report.rows.push_back({day, std::move(id), earnings, metric(metrics["IMPRESSIONS"]["integerValue"]),
                               metric(metrics["AD_REQUESTS"]["integerValue"]),
                               metric(metrics["MATCHED_REQUESTS"]["integerValue"])});
    }
    return report;
}

QCoro::Task<AdMobResult> AdMobSource::fetch(QDate from, QDate to) {
    std::string account;
    {
        const JsonDocument accounts = co_await admob_.get("/v1/accounts");
        simdjson::dom::array list;
        std::optional<std::string_view> name;
        if (!accounts.root()["account"].get_array().get(list) && list.size() > 0)
            name = textOf(list.at(0)["name"]);
        if (!name)
            throw StateError(L10n::t("Bu Google hesabında AdMob yayıncı hesabı yok.",
                                     "This Google account has no AdMob publisher account."));
        account = std::string(*name);
    }

    AdMobResult result;
    std::unordered_set<std::string> listed;
    std::string pageToken;
    do {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("pageSize"), QStringLiteral("200"));
        if (!pageToken.empty())
            // Encoded here: QUrlQuery would send a `+` of the token as it is, which servers read as a space.
            query.addQueryItem(QStringLiteral("pageToken"), QString::fromLatin1(QUrl::toPercentEncoding(
                                                                QString::fromStdString(pageToken))));
        std::string path = "/v1/" + account + "/apps";
        const JsonDocument page = co_await admob_.get(std::move(path), std::move(query));
        simdjson::dom::array apps;
        if (!page.root()["apps"].get_array().get(apps)) {
            for (element app : apps) {
                const auto platform = textOf(app["platform"]);
                if (!platform || (*platform != "ANDROID" && *platform != "IOS")) continue;
                const auto appId = textOf(app["appId"]);
                const auto linkedName = textOf(app["linkedAppInfo"]["displayName"]);
                const auto manualName = textOf(app["manualAppInfo"]["displayName"]);
                const auto storeId = textOf(app["linkedAppInfo"]["appStoreId"]);
                AdMobApp a;
                a.id = std::string(appId ? *appId : textOf(app["name"]).value_or(""));
                a.name = std::string(linkedName   ? *linkedName
                                     : manualName ? *manualName
                                     : appId      ? *appId
                                                  : "?");
                if (storeId) a.packageName = std::string(*storeId);
                listed.insert(a.id);
                result.apps.push_back(std::move(a));
            }
        }
        pageToken = std::string(textOf(page.root()["nextPageToken"]).value_or(""));
    } while (!pageToken.empty());

    std::string reportPath = "/v1/" + account + "/networkReport:generate";
    std::string body = reportRequest(from, to);
    const JsonDocument answer = co_await admob_.post(std::move(reportPath), std::move(body));
    ParsedNetworkReport report = parseNetworkReport(networkReportJson(answer.root()));

    for (auto& [id, label] : report.names)
        if (!listed.contains(id)) result.apps.push_back({id, std::move(label), std::nullopt});
    result.revenue = std::move(report.rows);
    result.currency = std::move(report.currency);
    co_return result;
}
