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
    w.endObject();
    return out;
}

namespace {
// A switch of the wrong kind falls back to its default rather than losing the whole file.
bool flag(Object o, std::string_view key, bool fallback) {
    bool b;
    return o[key].get_bool().get(b) ? fallback : b;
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
