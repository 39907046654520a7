/*
 * Works out an app's release state from two outside views: the public store page, fetched with the
 * plain client, and the console's tracks, read through the publisher API. The console read opens
 * an edit, fetches tracks and then listing images beneath that edit's path, and deletes the edit
 * last, even when the tracks failed. `deriveStatus` does no requests; it folds both views, the
 * previous state and the removal mark into one state.
 */
#include "google/StatusSource.h"

#include "core/JsonRead.h"
#include "net/PathSegment.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {
std::string appPath(const std::string& packageName) {
    return "/androidpublisher/v3/applications/" + pathSegment(packageName);
}

// The body as text in the character set its content type names; UTF-8 when it names none or an unknown one.
QString bodyText(const HttpResponse& response) {
    static const QRegularExpression charset(QStringLiteral("charset=\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(QString::fromLatin1(response.header("Content-Type")));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(response.body);
    }
    return QString::fromUtf8(response.body);
}

// A missing key, a null and a value of another kind all give none, because simdjson reports each
// as an error code. The result is a copy, since the view points into the parsed document's memory.
std::optional<std::string> optString(simdjson::dom::element e, const char* key) {
    std::string_view s;
    if (e[key].get_string().get(s)) return std::nullopt;
    return std::string(s);
}
} // namespace

std::optional<std::string> ogImage(const QString& html) {
    static const QRegularExpression tag(
        QStringLiteral("<meta[^>]+property=[\"']og:image[\"'][^>]+content=[\"']([^\"']+)[\"']"));
    const auto match = tag.match(html);
    if (!match.hasMatch()) return std::nullopt;
    // Turns `i.png?w=1&amp;h=2` into `i.png?w=1&h=2`, as the attribute value is HTML-escaped.
    return match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")).toStdString();
}

QCoro::Task<StorePage> StatusSource::storePage(std::string packageName) {
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(playStore_ + "/store/apps/details"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString::fromStdString(packageName));
    query.addQueryItem(QStringLiteral("hl"), QStringLiteral("en"));
    request.url.setQuery(query);
    const HttpResponse response = co_await plain_.send(std::move(request));
    if (response.status == 200) co_return StorePage{true, ogImage(bodyText(response))};
    if (response.status == 404) co_return StorePage{false, std::nullopt};
    // `live` stays none, so that after a 503, say, `deriveStatus` can fall back on the previous
    // state.
    co_return StorePage{};
}

// `edit` is the path of an open edit, so this must run before that edit is deleted. An absent or
// empty `images` array gives none, and so does a first image without a `url` string.
QCoro::Task<std::optional<std::string>> StatusSource::first(std::string edit, std::string language,
                                                            const char* imageType) {
    const JsonDocument images =
        co_await publisher_.get(edit + "/listings/" + pathSegment(language) + "/" + imageType);
    simdjson::dom::array list;
    if (images.root()["images"].get_array().get(list) || list.size() == 0) co_return std::nullopt;
    co_return optString(*list.begin(), "url");
}

QCoro::Task<ConsoleInfo> StatusSource::console(std::string packageName) {
    const std::string app = appPath(packageName);
    std::optional<JsonDocument> opened;
    bool suspended = false;
    try {
        opened.emplace(co_await publisher_.post(app + "/edits", "{}"));
    } catch (const ApiError& e) {
        // Only a 403 whose detail mentions `suspended` becomes `AppSuspended`; other API errors
        // reach the caller unchanged.
        if (e.status() != 403 || e.detail().find("suspended") == std::string::npos) throw;
        suspended = true;
    }
    if (suspended) throw AppSuspended();
    const auto id = optString(opened->root(), "id");
    if (!id) throw FormatError("The new edit has no id");
    const std::string edit = app + "/edits/" + pathSegment(*id);

    ConsoleInfo info;
    // Holds the failure until the edit is deleted, because `co_await` is not allowed inside a
    // catch handler.
    std::exception_ptr tracksFailure;
    try {
        const JsonDocument tracks = co_await publisher_.get(edit + "/tracks");
        simdjson::dom::array list;
        if (!tracks.root()["tracks"].get_array().get(list))
            for (simdjson::dom::element track : list) {
                simdjson::dom::array releases;
                if (track["releases"].get_array().get(releases)) continue;
                for (simdjson::dom::element r : releases) {
                    TrackRelease release;
                    release.track = optString(track, "track").value_or("?");
                    release.status = optString(r, "status").value_or("?");
                    release.name = optString(r, "name");
                    simdjson::dom::array codes;
                    if (!r["versionCodes"].get_array().get(codes))
                        for (simdjson::dom::element code : codes)
                            release.versionCodes.push_back(JsonRead::anyText(code));
                    info.releases.push_back(std::move(release));
                }
            }
    } catch (...) {
        tracksFailure = std::current_exception();
    }

    // Without tracks the result is discarded anyway, so the image requests are skipped.
    if (!tracksFailure) {
        // The listing images are a nicety: whatever fails here leaves them out, nothing more.
        try {
            const JsonDocument details = co_await publisher_.get(edit + "/details");
            const std::string language = optString(details.root(), "defaultLanguage").value_or("en-US");
            info.iconUrl = co_await first(edit, language, "icon");
            info.featureUrl = co_await first(edit, language, "featureGraphic");
        } catch (...) {
        }
    }

    try {
        co_await publisher_.remove(edit);
    } catch (...) {
        // A draft edit left behind does no harm; it is never committed.
    }
    if (tracksFailure) std::rethrow_exception(tracksFailure);
    co_return info;
}

// The checks run by precedence: a live store page beats the removal mark, and that mark beats the
// rest. Releases count only when the store page is known to be absent and the app was neither live
// nor removed before.
AppStatus deriveStatus(std::optional<bool> storeLive, std::optional<AppStatus> previous,
                       const std::optional<std::vector<TrackRelease>>& releases, bool removed) {
    if (storeLive == true) return AppStatus::live;
    if (removed) return AppStatus::removed;
    if (storeLive == false) {
        if (previous == AppStatus::live || previous == AppStatus::removed) return AppStatus::removed;
        if (releases) {
            for (const auto& r : *releases)
                if (r.isProduction() && r.isSubmitted()) return AppStatus::pending;
            // A separate second pass, so that a submitted production release wins even if a
            // submitted test release precedes it in the list.
            for (const auto& r : *releases)
                if (r.isSubmitted()) return AppStatus::testing;
            return AppStatus::draft;
        }
    }
    // Reached when the store gave no clear answer, or when it said no and there are no console
    // data: a previous `testing` then stays `testing`.
    return previous.value_or(AppStatus::unknown);
}
