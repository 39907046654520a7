/*
 * Fetches the update manifest and decides whether it announces a version worth offering.
 * checkForUpdate filters in steps, from the HTTP answer through the JSON and the address to the
 * version, and ends with no result at the first that fails. isNewer makes the last decision on the
 * numbers that parts extracts.
 */
#include "notify/UpdateCheck.h"

#include <charconv>
#include <simdjson.h>

std::vector<long long> parts(std::string_view version) {
    // Without a `+`, find gives npos and the whole text is kept.
    version = version.substr(0, version.find('+'));
    std::vector<long long> out;
    size_t start = 0;
    while (true) {
        const size_t dot = version.find('.', start);
        const std::string_view piece =
            version.substr(start, dot == std::string_view::npos ? dot : dot - start);
        long long n = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
        // The number must fill its piece and fit a long long, else 0 keeps its place: "2.x.5"
        // gives 2, 0, 5.
        out.push_back(ec == std::errc() && end == piece.data() + piece.size() && !piece.empty() ? n : 0);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

bool isNewer(std::string_view candidate, std::string_view current) {
    const auto a = parts(candidate), b = parts(current);
    for (size_t i = 0; i < 3; ++i) {
        // Missing parts count as 0, so 1.2 equals 1.2.0, while 1.10 beats 1.9.9 because 10 > 9.
        const long long x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

// `client` is held by reference and must outlive the task; the other arguments are copies.
QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(HttpClient& client, QUrl manifestUrl,
                                                      std::string currentVersion, int timeoutMs) {
    HttpResponse response;
    HttpRequest request;
    request.url = manifestUrl;
    request.timeoutMs = timeoutMs;
    auto sending = client.send(std::move(request));
    bool answered = true;
    try {
        response = co_await sending;
    } catch (const std::exception&) {
        answered = false;
    }
    if (!answered || response.status != 200) co_return std::nullopt;
    // The parser owns the memory `o` points into, so it must live until the texts are copied out.
    simdjson::dom::parser parser;
    simdjson::dom::object o;
    if (parser.parse(response.body.constData(), response.body.size()).get_object().get(o))
        co_return std::nullopt;
    // Each key must be a text or absent; one of another kind spoils the whole manifest.
    const auto text = [&o](const char* key, std::optional<std::string>& out) {
        simdjson::dom::element e;
        if (o[key].get(e) || e.is_null()) return true;
        std::string_view s;
        if (e.get_string().get(s)) return false;
        out = std::string(s);
        return true;
    };
    std::optional<std::string> version, url, notes;
    if (!text("version", version) || !text("windows_url", url) || !text("notes", notes))
        co_return std::nullopt;
    if (!version || !url) co_return std::nullopt;
    // Only a secure download address is ever offered to the user.
    if (QUrl(QString::fromStdString(*url)).scheme() != u"https") co_return std::nullopt;
    if (!isNewer(*version, currentVersion)) co_return std::nullopt;
    // Resolving "." drops the manifest's file name: /app/latest.json gives /app/.
    co_return UpdateInfo{*version, *url,
                         manifestUrl.resolved(QUrl(QStringLiteral("."))).toString().toStdString()};
}
