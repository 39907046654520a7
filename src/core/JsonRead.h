#pragma once

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Typed access to a parsed JSON document; any value of the wrong kind throws `JsonRead::Invalid`.
namespace JsonRead {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;

struct Invalid {};

[[noreturn]] inline void invalid() {
    throw Invalid{};
}

inline bool isNull(Element v) {
    return v.is_null();
}

inline Object object(Element v) {
    Object o;
    if (v.get_object().get(o)) invalid();
    return o;
}

inline std::string_view textView(Element v) {
    std::string_view s;
    if (v.get_string().get(s)) invalid();
    return s;
}
inline std::string text(Element v) {
    return std::string(textView(v));
}
inline std::optional<std::string> optText(Element v) {
    if (isNull(v)) return std::nullopt;
    return text(v);
}
// Into the parsed document, valid as long as it is.
inline std::optional<std::string_view> optTextView(Element v) {
    if (isNull(v)) return std::nullopt;
    return textView(v);
}

inline std::int64_t integer(Element v) {
    std::int64_t i;
    if (v.get_int64().get(i)) invalid();
    return i;
}
inline std::optional<std::int64_t> optInteger(Element v) {
    if (isNull(v)) return std::nullopt;
    return integer(v);
}

// Any JSON number, as a real.
inline double number(Element v) {
    double d;
    if (v.get_double().get(d)) invalid();
    return d;
}
inline std::optional<double> optNumber(Element v) {
    if (isNull(v)) return std::nullopt;
    return number(v);
}

inline bool boolean(Element v) {
    bool b;
    if (v.get_bool().get(b)) invalid();
    return b;
}

// A member that is present and not null.
inline std::optional<Element> field(Object o, std::string_view key) {
    Element e;
    if (o[key].get(e) || e.is_null()) return std::nullopt;
    return e;
}
inline std::optional<std::string> textField(Object o, std::string_view key) {
    const auto e = field(o, key);
    if (!e) return std::nullopt;
    return text(*e);
}
inline std::optional<Object> objectField(Object o, std::string_view key) {
    const auto e = field(o, key);
    if (!e) return std::nullopt;
    return object(*e);
}

// The text form of any value: texts as they are, everything else as JSON.
std::string anyText(Element v);

// A list of records: null gives an empty list; otherwise an array of objects, each read by `read`.
template <class Read> auto list(Element v, Read read) -> std::vector<decltype(read(std::declval<Object>()))> {
    std::vector<decltype(read(std::declval<Object>()))> out;
    if (isNull(v)) return out;
    simdjson::dom::array a;
    if (v.get_array().get(a)) invalid();
    out.reserve(a.size());
    for (Element e : a)
        out.push_back(read(object(e)));
    return out;
}

} // namespace JsonRead
