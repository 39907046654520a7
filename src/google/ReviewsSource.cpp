/*
 * Turns the pages of the Android Publisher API's review list into Review records and posts
 * developer replies. recent() follows page tokens and passes each list item to fromApi(), which
 * skips items it cannot use but throws FormatError on malformed ones, so one bad review fails the
 * whole fetch. Both turn JsonRead::Invalid into that same FormatError. reply() shares only the URL
 * scheme with them and sends a small JSON body.
 */
#include "google/ReviewsSource.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "net/PathSegment.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <set>
#include <unordered_map>

using JsonRead::Element;
using JsonRead::Object;

using JsonRead::field;
using JsonRead::objectField;
using JsonRead::textField;

namespace {

const char* const kMalformed = "The Android Publisher API sent a malformed review list";

// Seconds beyond year 9999 would overflow the microsecond count.
constexpr std::int64_t kMaxSeconds = 253402300799;

// A comment's `lastModified.seconds`, sent as decimal text; none when missing or not an integer.
std::optional<DateTime> modified(Object comment) {
    Object last;
    const auto value = field(comment, "lastModified");
    if (!value || value->get_object().get(last)) return std::nullopt;
    const auto seconds = field(last, "seconds");
    if (!seconds) return std::nullopt;
    std::int64_t s = 0;
    // A JSON integer is taken as it is; otherwise the value must be a string. from_chars accepts
    // no leading plus, so "+1700000000" loses its sign character first, and the end check rejects
    // partly numeric text such as "12x".
    if (seconds->get_int64().get(s)) {
        std::string_view text;
        if (seconds->get_string().get(text)) return std::nullopt;
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), s);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    }
    // Checked before the multiplication: the largest product, 253402300799000000, still fits in 64
    // bits.
    if (s < -kMaxSeconds || s > kMaxSeconds) return std::nullopt;
    return DateTime::localFromMicros(s * 1'000'000);
}

// Goes through QString so that Unicode white space is stripped too, not just ASCII blanks.
std::string trimmed(const std::string& s) {
    return QString::fromStdString(s).trimmed().toStdString();
}

} // namespace

std::optional<Review> ReviewsSource::fromApi(simdjson::dom::element apiReview) {
    try {
        const Object review = JsonRead::object(apiReview);
        std::optional<Object> user;
        std::optional<Object> developer;
        if (const auto comments = field(review, "comments")) {
            simdjson::dom::array list;
            if (comments->get_array().get(list)) JsonRead::invalid();
            for (Element c : list) {
                const Object comment = JsonRead::object(c);
                // The first comment of each kind wins; later ones are ignored.
                if (!user) user = objectField(comment, "userComment");
                if (!developer) developer = objectField(comment, "developerComment");
            }
        }
        const auto id = textField(review, "reviewId");
        // Comes after the scan, so a malformed comment list throws even when the review would have
        // been skipped.
        if (!user || !id) return std::nullopt;

        ReviewFields r;
        r.id = *id;
        const auto author = textField(review, "authorName");
        // A blank name counts as missing, while a usable one keeps its surrounding spaces.
        r.author = author && !trimmed(*author).empty() ? *author : "Anonim";
        if (const auto stars = field(*user, "starRating")) {
            const std::int64_t s = JsonRead::integer(*stars);
            // The range is checked before the cast, which would otherwise change the value
            // silently.
            if (s < INT32_MIN || s > INT32_MAX) JsonRead::invalid();
            r.stars = static_cast<int>(s);
        }
        r.text = trimmed(textField(*user, "text").value_or(""));
        // A missing or unreadable time becomes the epoch, so the review is kept.
        r.time = modified(*user).value_or(DateTime::localFromMicros(0));
        r.language = textField(*user, "reviewerLanguage");
        r.appVersion = textField(*user, "appVersionName");
        if (const auto device = objectField(*user, "deviceMetadata"))
            r.device = textField(*device, "productName");
        if (!r.device) r.device = textField(*user, "device");
        if (developer) {
            r.reply = textField(*developer, "text");
            // A reply time is set only together with a reply text.
            if (r.reply) r.replyTime = modified(*developer);
        }
        return Review(r);
    } catch (const JsonRead::Invalid&) {
        throw FormatError(kMalformed);
    }
}

QCoro::Task<std::vector<Review>> ReviewsSource::recent(std::string packageName) {
    const std::string path = "/androidpublisher/v3/applications/" + pathSegment(packageName) + "/reviews";
    std::vector<Review> reviews;
    std::optional<std::string> token;
    std::set<std::string> seen; // a token that comes back would page forever
    while (true) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("maxResults"), QStringLiteral("200"));
        if (token)
            // Encoded here: QUrlQuery would leave `+`, which servers read as a space.
            query.addQueryItem(QStringLiteral("token"),
                               QString::fromLatin1(QByteArray::fromStdString(*token).toPercentEncoding()));
        // A fresh copy for each page, because the request takes the string by move.
        std::string pagePath = path;
        const JsonDocument page = co_await api_.get(std::move(pagePath), std::move(query));
        try {
            const Object root = JsonRead::object(page.root());
            if (const auto list = field(root, "reviews")) {
                simdjson::dom::array items;
                if (list->get_array().get(items)) JsonRead::invalid();
                for (Element item : items)
                    if (auto review = fromApi(item)) reviews.push_back(std::move(*review));
            }
            // Without this reset, a last page lacking tokenPagination would keep the token just
            // used, and the repeat check below would throw instead of ending the loop.
            token.reset();
            if (const auto pagination = objectField(root, "tokenPagination"))
                token = textField(*pagination, "nextPageToken");
        } catch (const JsonRead::Invalid&) {
            throw FormatError(kMalformed);
        }
        if (!token || token->empty()) break;
        // Tokens A, B, A throw at the second A, and the reviews gathered so far are dropped.
        if (!seen.insert(*token).second) throw FormatError(kMalformed);
    }
    co_return reviews;
}

QCoro::Task<> ReviewsSource::reply(std::string packageName, std::string reviewId, std::string text) {
    std::string path = "/androidpublisher/v3/applications/" + pathSegment(packageName) + "/reviews/" +
                       pathSegment(reviewId) + ":reply";
    std::string body;
    JsonWriter w(body);
    w.beginObject();
    w.key("replyText");
    w.string(text);
    w.endObject();
    co_await api_.post(std::move(path), std::move(body));
}
