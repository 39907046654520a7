#pragma once

#include "core/DateTime.h"
#include "core/JsonDocument.h"
#include "core/Records.h"
#include "net/HttpClient.h"
#include "store/AscCredentials.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One App Store Connect app.
struct AscApp {
    std::string id;
    std::string name;
    std::string bundleId;
    friend bool operator==(const AscApp&, const AscApp&) = default;
};

// One App Store version: its version text and its state.
struct AscVersion {
    std::string version;
    std::string state;
    friend bool operator==(const AscVersion&, const AscVersion&) = default;
};

// Query parameters in the order they are sent; keys such as `fields[apps]` are plain keys.
using AscQuery = std::vector<std::pair<std::string, std::string>>;

// The App Store Connect API client for one piece of work: signs its own short-lived tokens with the user's
// key, and raises `AscError` for error answers. The token is made once and reused for up to 14 minutes.
class AppStoreSource {
public:
    AppStoreSource(
        HttpClient& http, AscCredentials credentials, std::string baseUrl,
        std::function<DateTime()> now = [] { return DateTime::now(); });

    // The `authorization` header value: "Bearer " and a token that is still good.
    std::string auth();
    // A GET of `path` (from "/v1/" on); answers below 400 and 404 come back as they are.
    QCoro::Task<HttpResponse> get(std::string path, AscQuery query = {});
    // The answer as a JSON object; a 404 gives an empty one.
    QCoro::Task<JsonDocument> json(std::string path, AscQuery query = {});

    QCoro::Task<std::vector<AscApp>> apps();
    // The app's latest versions, newest first.
    QCoro::Task<std::vector<AscVersion>> versions(std::string appId);
    // The app's customer reviews with the developer's responses, newest first.
    QCoro::Task<std::vector<Review>> reviews(std::string appId);
    // Creates the review's response, or overwrites the one it has: Apple keeps one per review and documents
    // this call as replacing it, so an edit never leaves the review without its answer.
    QCoro::Task<> reply(std::string reviewId, std::string text);
    // The download rows of one day's sales report; none without a vendor number or without a report.
    QCoro::Task<std::optional<std::vector<IosSale>>> salesDay(QDate day);

private:
    QUrl url(const std::string& path, const AscQuery& query) const;

    HttpClient& http_;
    AscCredentials credentials_;
    std::string base_;
    std::function<DateTime()> now_;
    std::optional<std::string> token_;
    DateTime tokenMadeAt_;
};
