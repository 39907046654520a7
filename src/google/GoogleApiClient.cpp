/*
 * Turns a REST call into one HTTP exchange and its answer into a JSON document, raw bytes or an
 * `ApiError`. The public methods differ in verb, body and what they make of the answer; they all
 * go through `call`, which builds the request, awaits the shared `HttpClient` and checks the
 * status, so a body reaches them only after a success.
 */
#include "google/GoogleApiClient.h"

#include "core/TextUtil.h"

namespace {
// Google's error body: {"error":{"code":..,"message":..,"status":..}}; anything else is quoted as it came.
std::string serverMessage(const HttpResponse& response) {
    simdjson::dom::parser parser;
    simdjson::dom::object error;
    std::string_view message;
    // simdjson carries an error along the chain, so a body that is not JSON or has no `error`
    // object ends in the fallback below. `get` returns an error code, where zero means success,
    // hence the negations.
    if (!parser.parse(response.body.constData(), static_cast<size_t>(response.body.size()))["error"]
             .get_object()
             .get(error) &&
        !error["message"].get_string().get(message))
        return std::string(message);
    // Without a message the body itself is quoted, cut by the limit of 300; a blank body with
    // status 503 gives "HTTP 503".
    const std::string text = trimmed(utf8Prefix(
        std::string_view(response.body.constData(), static_cast<size_t>(response.body.size())), 300));
    return text.empty() ? "HTTP " + std::to_string(response.status) : text;
}
} // namespace

QCoro::Task<QByteArray> GoogleApiClient::call(QByteArray method, std::string path, QUrlQuery query,
                                              std::string body) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = QUrl(QString::fromStdString(base_ + path), QUrl::StrictMode);
    if (!query.isEmpty()) request.url.setQuery(query);
    request.headers.emplaceBack("Accept", "application/json");
    if (!body.empty()) {
        request.headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
        request.body = QByteArray::fromStdString(body);
    }
    const HttpResponse response = co_await http_.send(std::move(request));
    // Anything outside 200 to 299 raises, a redirect status that reaches this point included.
    if (response.status < 200 || response.status >= 300)
        throw ApiError(response.status, serverMessage(response));
    co_return response.body;
}

QCoro::Task<JsonDocument> GoogleApiClient::get(std::string path, QUrlQuery query) {
    const QByteArray body = co_await call("GET", std::move(path), std::move(query), {});
    co_return JsonDocument(body);
}

QCoro::Task<JsonDocument> GoogleApiClient::post(std::string path, std::string body, QUrlQuery query) {
    const QByteArray answer = co_await call("POST", std::move(path), std::move(query), std::move(body));
    co_return JsonDocument(answer);
}

QCoro::Task<> GoogleApiClient::remove(std::string path, QUrlQuery query) {
    co_await call("DELETE", std::move(path), std::move(query), {});
}

QCoro::Task<QByteArray> GoogleApiClient::media(std::string path, QUrlQuery query) {
    // With `alt=media` Cloud Storage sends the object's content instead of its metadata.
    query.addQueryItem(QStringLiteral("alt"), QStringLiteral("media"));
    co_return co_await call("GET", std::move(path), std::move(query), {});
}
