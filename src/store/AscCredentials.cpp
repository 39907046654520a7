#include "store/AscCredentials.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "core/TextUtil.h"

AscCredentials AscCredentials::entered(std::string_view issuer, std::string_view key, std::string p8,
                                       std::string_view vendor) {
    return {trimmed(issuer), trimmed(key), std::move(p8), trimmed(vendor)};
}

std::string AscCredentials::toJson() const {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    w.key("issuer");
    w.string(issuer);
    w.key("key");
    w.string(key);
    w.key("p8");
    w.string(p8);
    w.key("vendor");
    w.string(vendor);
    w.endObject();
    return out;
}

std::optional<AscCredentials> AscCredentials::fromJson(std::string_view text) {
    simdjson::dom::parser parser;
    simdjson::dom::object o;
    if (parser.parse(text.data(), text.size()).get_object().get(o)) return std::nullopt;
    std::string_view issuer, key, p8, vendor;
    if (o["issuer"].get_string().get(issuer) || o["key"].get_string().get(key) ||
        o["p8"].get_string().get(p8))
        return std::nullopt;
    // A vendor number of another kind counts as none given.
    if (o["vendor"].get_string().get(vendor)) vendor = {};
    return AscCredentials{std::string(issuer), std::string(key), std::string(p8), std::string(vendor)};
}
