#include "store/Settings.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "core/TextUtil.h"

#include <QRegularExpression>
#include <algorithm>

using namespace JsonRead;

Settings Settings::copyWith(Changes c) const {
    Settings s = *this;
    if (c.buckets) s.buckets = std::move(*c.buckets);
    if (c.overrides) s.overrides = std::move(*c.overrides);
    if (c.readConsole) s.readConsole = *c.readConsole;
    if (c.notifications) s.notifications = *c.notifications;
    if (c.language) s.language = std::move(*c.language);
    if (c.replies) s.replies = std::move(*c.replies);
    if (c.appearance) s.appearance = std::move(*c.appearance);
    return s;
}

std::string Settings::toJson() const {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    w.key("buckets");
    w.beginArray();
    for (const auto& b : buckets)
        w.string(b);
    w.endArray();
    w.key("overrides");
    w.beginObject();
    for (const auto& [package, status] : overrides) {
        w.key(package);
        w.string(appStatusName(status));
    }
    w.endObject();
    w.key("readConsole");
    w.boolean(readConsole);
    w.key("notifications");
    w.boolean(notifications);
    w.key("language");
    w.string(language);
    w.key("replies");
    w.beginArray();
    for (const auto& r : replies)
        w.string(r);
    w.endArray();
    w.key("appearance");
    w.string(appearance);
    // Already JSON: appended as it was read, after a member, so each needs only its comma.
    for (const auto& [key, json] : unknown) {
        w.out() += ',';
        w.out() += jsonQuote(key);
        w.out() += ':';
        w.out() += json;
    }
    w.endObject();
    return out;
}

namespace {
constexpr std::string_view kKnownKeys[] = {"buckets",       "bucket",   "overrides", "readConsole",
                                           "notifications", "language", "replies",   "appearance"};

// A switch of the wrong kind falls back to its default rather than losing the whole file.
bool flag(Object o, std::string_view key, bool fallback) {
    bool b;
    return o[key].get_bool().get(b) ? fallback : b;
}

// The members of a valid JSON object this version does not read, each with its text as it stands in the
// file: read back into values, numbers would change their form.
OrderedMap<std::string> unknownMembers(std::string_view text) {
    OrderedMap<std::string> out;
    namespace od = simdjson::ondemand;
    od::parser parser;
    const simdjson::padded_string padded(text);
    od::document doc;
    od::object o;
    if (parser.iterate(padded).get(doc) || doc.get_object().get(o)) return out;
    for (auto member : o) {
        std::string_view key;
        od::value value;
        if (member.unescaped_key().get(key)) break;
        std::string name(key);
        if (member.value().get(value)) break;
        if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), name) != std::end(kKnownKeys)) continue;
        od::json_type type;
        if (value.type().get(type)) break;
        std::string_view raw;
        if (type == od::json_type::object) {
            od::object inner;
            if (value.get_object().get(inner) || inner.raw_json().get(raw)) break;
        } else if (type == od::json_type::array) {
            od::array items;
            if (value.get_array().get(items) || items.raw_json().get(raw)) break;
        } else {
            raw = value.raw_json_token();
        }
        while (!raw.empty() && std::string_view(" \t\r\n").find(raw.back()) != std::string_view::npos)
            raw.remove_suffix(1);
        out.emplace_back(std::move(name), std::string(raw));
    }
    return out;
}
} // namespace

Settings Settings::fromJson(std::string_view text) {
    return parse(text).value_or(Settings{});
}

std::optional<Settings> Settings::parse(std::string_view text) {
    Settings s;
    simdjson::dom::parser parser;
    simdjson::dom::object o;
    if (parser.parse(text.data(), text.size()).get_object().get(o)) return std::nullopt;

    simdjson::dom::array buckets;
    if (!o["buckets"].get_array().get(buckets))
        for (Element e : buckets) {
            auto b = trimmed(anyText(e));
            if (!b.empty()) s.buckets.push_back(std::move(b));
        }
    std::string_view legacy;
    if (!o["bucket"].get_string().get(legacy)) {
        auto b = trimmed(legacy);
        if (!b.empty() && std::find(s.buckets.begin(), s.buckets.end(), b) == s.buckets.end())
            s.buckets.push_back(std::move(b));
    }

    simdjson::dom::object overrides;
    if (!o["overrides"].get_object().get(overrides))
        for (auto [key, value] : overrides) {
            std::string_view name;
            if (value.get_string().get(name)) continue;
            if (auto status = appStatusFromName(name)) s.overrides.emplace_back(std::string(key), *status);
        }

    s.readConsole = flag(o, "readConsole", true);
    s.notifications = flag(o, "notifications", true);
    std::string_view language;
    if (!o["language"].get_string().get(language)) s.language = std::string(language);

    simdjson::dom::array replies;
    if (!o["replies"].get_array().get(replies))
        for (Element e : replies) {
            std::string_view reply;
            if (!e.get_string().get(reply) && !trimmed(reply).empty()) s.replies.emplace_back(reply);
        }

    std::string_view appearance;
    if (!o["appearance"].get_string().get(appearance)) s.appearance = std::string(appearance);

    s.unknown = unknownMembers(text);
    return s;
}

std::string normalizeBucket(std::string_view text) {
    const std::string t = trimmed(text);
    static const QRegularExpression playBucket(QStringLiteral("pubsite_prod_[A-Za-z0-9_]+"));
    const QRegularExpressionMatch m = playBucket.match(QString::fromStdString(t));
    if (m.hasMatch()) return m.captured(0).toStdString();
    std::string rest = t;
    if (const auto at = rest.find("gs://"); at != std::string::npos) rest.erase(at, 5);
    return rest.substr(0, rest.find('/'));
}
