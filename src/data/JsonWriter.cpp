#include "JsonWriter.h"

#include <charconv>
#include <cmath>

namespace {
void appendEscaped(std::string& out, std::string_view v) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    size_t start = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(v.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out.append(v.data() + start, v.size() - start);
    out += '"';
}
} // namespace

void JsonWriter::key(std::string_view k) {
    if (needComma_) out_ += ',';
    appendEscaped(out_, k);
    out_ += ':';
    needComma_ = false;
}

void JsonWriter::string(std::string_view v) {
    separate();
    appendEscaped(out_, v);
}

void JsonWriter::integer(std::int64_t v) {
    separate();
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, end);
}

void JsonWriter::number(double v) {
    separate();
    // JSON has no form for infinities or NaN.
    if (!std::isfinite(v)) {
        out_ += "null";
        return;
    }
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, end);
}

void JsonWriter::boolean(bool v) {
    separate();
    out_ += v ? "true" : "false";
}

void JsonWriter::null() {
    separate();
    out_ += "null";
}

std::string jsonQuote(std::string_view v) {
    std::string s;
    appendEscaped(s, v);
    return s;
}
