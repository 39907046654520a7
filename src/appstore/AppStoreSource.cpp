#include "appstore/AppStoreSource.h"

#include "appstore/AppStoreRules.h"
#include "appstore/AscToken.h"
#include "core/Errors.h"
#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "core/OffThread.h"
#include "core/TextUtil.h"
#include "net/Gzip.h"
#include "net/PathSegment.h"

#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

using JsonRead::Element;
using JsonRead::field;
using JsonRead::Object;
using JsonRead::objectField;

namespace {

constexpr std::int64_t kTokenMinutes = 15;

// Apple's error document: {"errors":[{"detail":..}]}; the whole body when the detail cannot be found.
std::string errorDetail(const QByteArray& body) {
    simdjson::dom::parser parser;
    simdjson::dom::array errors;
    std::string_view detail;
    if (!parser.parse(body.constData(), static_cast<size_t>(body.size()))["errors"].get_array().get(errors) &&
        errors.size() > 0 && !errors.at(0)["detail"].get_string().get(detail))
        return std::string(detail);
    return validUtf8(std::string_view(body.constData(), static_cast<size_t>(body.size())));
}

// The members of a list field; none when missing or null.
std::vector<Element> listField(Object o, std::string_view key) {
    std::vector<Element> items;
    const auto value = field(o, key);
    if (!value) return items;
    simdjson::dom::array list;
    if (value->get_array().get(list)) JsonRead::invalid();
    for (Element e : list)
        items.push_back(e);
    return items;
}

std::string requiredText(Object o, std::string_view key) {
    const auto value = field(o, key);
    if (!value) JsonRead::invalid();
    return JsonRead::text(*value);
}

// A member of an element's `attributes`, which may be missing as a whole.
std::optional<Element> attribute(const std::optional<Object>& attributes, std::string_view key) {
    return attributes ? field(*attributes, key) : std::nullopt;
}

std::string textOr(const std::optional<Object>& attributes, std::string_view key, std::string fallback) {
    const auto value = attribute(attributes, key);
    return value ? JsonRead::anyText(*value) : fallback;
}

std::optional<std::string> optText(const std::optional<Object>& attributes, std::string_view key) {
    const auto value = attribute(attributes, key);
    if (!value) return std::nullopt;
    return JsonRead::text(*value);
}

// A rating sent as any JSON number, fraction dropped.
int stars(const std::optional<Object>& attributes) {
    const auto value = attribute(attributes, "rating");
    if (!value) return 0;
    const double rating = JsonRead::number(*value);
    if (!std::isfinite(rating)) return 0;
    return static_cast<int>(std::clamp(std::trunc(rating), double(INT_MIN), double(INT_MAX)));
}

template <class T, class Read> T readAnswer(const char* what, Read read) {
    try {
        return read();
    } catch (const JsonRead::Invalid&) {
        throw FormatError(std::string("App Store Connect sent a malformed ") + what);
    }
}

} // namespace

AppStoreSource::AppStoreSource(HttpClient& http, AscCredentials credentials, std::string baseUrl,
                               std::function<DateTime()> now)
    : http_(http), credentials_(std::move(credentials)), base_(std::move(baseUrl)), now_(std::move(now)) {}

std::string AppStoreSource::auth() {
    const DateTime now = now_();
    if (!token_ || (now.us - tokenMadeAt_.us) / 60'000'000 >= kTokenMinutes) {
        token_ = ascToken(credentials_, now);
        tokenMadeAt_ = now;
    }
    return "Bearer " + *token_;
}

QUrl AppStoreSource::url(const std::string& path, const AscQuery& query) const {
    QByteArray encoded = QByteArray::fromStdString(base_ + path);
    for (size_t i = 0; i < query.size(); ++i) {
        encoded += i == 0 ? '?' : '&';
        encoded += QByteArray::fromStdString(query[i].first).toPercentEncoding() + '=' +
                   QByteArray::fromStdString(query[i].second).toPercentEncoding();
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QCoro::Task<HttpResponse> AppStoreSource::get(std::string path, AscQuery query) {
    HttpRequest request;
    request.url = url(path, query);
    request.headers.emplaceBack("authorization", QByteArray::fromStdString(auth()));
    auto sending = http_.send(std::move(request));
    HttpResponse response = co_await sending;
    if (response.status >= 400 && response.status != 404)
        throw AscError(response.status, errorDetail(response.body));
    co_return response;
}

QCoro::Task<JsonDocument> AppStoreSource::json(std::string path, AscQuery query) {
    auto request = get(std::move(path), std::move(query));
    const HttpResponse response = co_await request;
    JsonDocument document(response.status == 404 ? QByteArray("{}") : response.body);
    if (!document.root().is_object())
        throw FormatError("App Store Connect sent an answer that is not a JSON object");
    co_return document;
}

QCoro::Task<std::vector<AscApp>> AppStoreSource::apps() {
    const AscQuery query{{"fields[apps]", "name,bundleId"}, {"limit", "200"}};
    auto request = json("/v1/apps", query);
    const JsonDocument answer = co_await request;
    co_return readAnswer<std::vector<AscApp>>("app list", [&] {
        std::vector<AscApp> apps;
        for (Element e : listField(JsonRead::object(answer.root()), "data")) {
            const Object app = JsonRead::object(e);
            const auto attributes = objectField(app, "attributes");
            apps.push_back({requiredText(app, "id"), textOr(attributes, "name", "?"),
                            textOr(attributes, "bundleId", "")});
        }
        return apps;
    });
}

QCoro::Task<std::vector<AscVersion>> AppStoreSource::versions(std::string appId) {
    const std::string path = "/v1/apps/" + pathSegment(appId) + "/appStoreVersions";
    const AscQuery query{{"fields[appStoreVersions]", "versionString,appStoreState,createdDate"},
                         {"limit", "10"}};
    auto request = json(path, query);
    const JsonDocument answer = co_await request;
    co_return readAnswer<std::vector<AscVersion>>("version list", [&] {
        // A missing date sorts as the text "null", ahead of every date.
        std::vector<std::pair<std::string, AscVersion>> dated;
        for (Element e : listField(JsonRead::object(answer.root()), "data")) {
            const auto attributes = objectField(JsonRead::object(e), "attributes");
            dated.push_back(
                {textOr(attributes, "createdDate", "null"),
                 {textOr(attributes, "versionString", "?"), textOr(attributes, "appStoreState", "")}});
        }
        std::stable_sort(dated.begin(), dated.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<AscVersion> versions;
        for (auto& [date, version] : dated)
            versions.push_back(std::move(version));
        return versions;
    });
}

QCoro::Task<std::vector<Review>> AppStoreSource::reviews(std::string appId) {
    const std::string path = "/v1/apps/" + pathSegment(appId) + "/customerReviews";
    const AscQuery query{{"sort", "-createdDate"}, {"limit", "100"}, {"include", "response"}};
    auto request = json(path, query);
    const JsonDocument answer = co_await request;
    co_return readAnswer<std::vector<Review>>("review list", [&] {
        const Object root = JsonRead::object(answer.root());
        struct Response {
            std::optional<std::string> body;
            std::optional<DateTime> modified;
        };
        std::unordered_map<std::string, Response> responses;
        for (Element e : listField(root, "included")) {
            const Object included = JsonRead::object(e);
            if (JsonRead::textField(included, "type") != "customerReviewResponses") continue;
            const auto id = field(included, "id");
            if (!id) continue;
            const auto attributes = objectField(included, "attributes");
            const auto body = attribute(attributes, "responseBody");
            Response& response = responses[JsonRead::anyText(*id)];
            response.body = body ? std::optional(JsonRead::anyText(*body)) : std::nullopt;
            if (const auto modified = optText(attributes, "lastModifiedDate"); modified && response.body)
                response.modified = DateTime::parse(*modified);
        }
        std::vector<Review> reviews;
        for (Element e : listField(root, "data")) {
            const Object item = JsonRead::object(e);
            const auto a = objectField(item, "attributes");
            ReviewFields r;
            r.id = requiredText(item, "id");
            r.author = optText(a, "reviewerNickname").value_or("");
            r.stars = stars(a);
            const std::string title = optText(a, "title").value_or("");
            const std::string body = optText(a, "body").value_or("");
            r.text = title.empty() ? body : title + "\n" + body;
            const auto created = optText(a, "createdDate");
            const auto time = created ? DateTime::parse(*created) : std::nullopt;
            r.time = time ? *time : DateTime::localMidnight(QDate(1970, 1, 1));
            r.language = optText(a, "territory");
            if (const auto relationships = objectField(item, "relationships"))
                if (const auto response = objectField(*relationships, "response"))
                    if (const auto data = objectField(*response, "data"))
                        if (const auto id = field(*data, "id")) {
                            const auto found = responses.find(JsonRead::anyText(*id));
                            if (found != responses.end()) {
                                r.reply = found->second.body;
                                r.replyTime = found->second.modified;
                            }
                        }
            reviews.emplace_back(r);
        }
        return reviews;
    });
}

QCoro::Task<> AppStoreSource::reply(std::string reviewId, std::string text) {
    std::string body;
    JsonWriter w(body);
    w.beginObject();
    w.key("data");
    w.beginObject();
    w.key("type");
    w.string("customerReviewResponses");
    w.key("attributes");
    w.beginObject();
    w.key("responseBody");
    w.string(text);
    w.endObject();
    w.key("relationships");
    w.beginObject();
    w.key("review");
    w.beginObject();
    w.key("data");
    w.beginObject();
    w.key("type");
    w.string("customerReviews");
    w.key("id");
    w.string(reviewId);
    w.endObject();
    w.endObject();
    w.endObject();
    w.endObject();
    w.endObject();

    HttpRequest request;
    request.method = "POST";
    request.url = url("/v1/customerReviewResponses", {});
    request.headers.emplaceBack("authorization", QByteArray::fromStdString(auth()));
    request.headers.emplaceBack("content-type", "application/json");
    request.body = QByteArray::fromStdString(body);
    auto sending = http_.send(std::move(request));
    const HttpResponse response = co_await sending;
    if (response.status >= 300)
        throw AscError(response.status,
                       validUtf8(std::string_view(response.body.constData(),
                                                  static_cast<size_t>(response.body.size()))));
}

QCoro::Task<std::optional<std::vector<IosSale>>> AppStoreSource::salesDay(QDate day) {
    if (credentials_.vendor.empty()) co_return std::nullopt;
    const AscQuery query{{"filter[frequency]", "DAILY"},       {"filter[reportType]", "SALES"},
                         {"filter[reportSubType]", "SUMMARY"}, {"filter[vendorNumber]", credentials_.vendor},
                         {"filter[reportDate]", dayKey(day)},  {"filter[version]", "1_0"}};
    auto request = get("/v1/salesReports", query);
    const HttpResponse response = co_await request;
    if (response.status == 404) co_return std::nullopt;
    // Unpacking a hostile report may take seconds: not on the thread that draws the window and keeps the
    // other requests' timers.
    auto unpacking = offThread([body = response.body, key = dayKey(day)] {
        auto text = gunzip(std::string_view(body.constData(), static_cast<size_t>(body.size())));
        if (!text)
            throw FormatError(
                "The sales report of " + key +
                " cannot be unpacked: it is not gzip data, is damaged, or unpacks to more than 256 MiB");
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)utf8.decode(QByteArrayView(text->data(), static_cast<qsizetype>(text->size())));
        if (utf8.hasError()) throw FormatError("The sales report of " + key + " is not UTF-8 text");
        return std::move(*text);
    });
    const std::string text = co_await unpacking;
    std::optional<std::vector<IosSale>> sales = parseSalesReport(text);
    co_return sales;
}
