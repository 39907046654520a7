#include "core/JsonRead.h"

std::string JsonRead::anyText(Element v) {
    std::string_view s;
    if (!v.get_string().get(s)) return std::string(s);
    return simdjson::minify(v);
}
