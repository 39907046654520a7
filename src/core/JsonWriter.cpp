#include "core/JsonWriter.h"

#include "core/TextUtil.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// Whether any of eight bytes needs escaping: a control character, a quote or a backslash.
bool anySpecial(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const std::uint64_t quote = x ^ (ones * '"');
    const std::uint64_t backslash = x ^ (ones * '\\');
    return (((x - ones * 0x20) & ~x) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
}

bool isSpecial(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// The first byte from `p` that needs escaping, or `end`. Texts are long and rarely need escaping, so
// they are scanned a word at a time.
const char* findSpecial(const char* p, const char* end) {
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (anySpecial(word)) break;
    }
    while (p < end && !isSpecial(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

void appendEscapedValid(std::string& out, std::string_view v) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const char* p = v.data();
    const char* const end = p + v.size();
    while (true) {
        const char* special = findSpecial(p, end);
        out.append(p, static_cast<size_t>(special - p));
        if (special == end) break;
        p = special + 1;
        const auto c = static_cast<unsigned char>(*special);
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
    out += '"';
}
// Whatever a text holds, the file stays valid UTF-8: a reader rejects the whole document otherwise.
void appendEscaped(std::string& out, std::string_view v) {
    if (simdjson::validate_utf8(v.data(), v.size()))
        appendEscapedValid(out, v);
    else
        appendEscapedValid(out, validUtf8(v));
}

// The shortest digits that read back to the same value, laid out as JavaScript does: plain decimals from
// 1e-6 up to 1e21, exponent form outside.
void appendShortest(std::string& out, double v) {
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(end - buf));
    const size_t e = sci.find('e');
    std::string_view mantissa = sci.substr(0, e);
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const int n = static_cast<int>(digits.size());
    if (exponent >= 21 || exponent < -6) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exponent >= 0 ? "+" : "-";
        out += std::to_string(exponent >= 0 ? exponent : -exponent);
    } else if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent + 1 >= n) {
        out += digits;
        out.append(static_cast<size_t>(exponent + 1 - n), '0');
    } else {
        out.append(digits, 0, static_cast<size_t>(exponent + 1));
        out += '.';
        out.append(digits, static_cast<size_t>(exponent + 1));
    }
}
} // namespace

void JsonWriter::finish() {
    if (!sink_ || out_.empty()) return;
    sink_(out_);
    out_.clear();
}

void JsonWriter::key(std::string_view k) {
    if (needComma_) out_ += ',';
    needComma_ = false;
    const char* const end = k.data() + k.size();
    // Keys are mostly short names that need no escaping: those go out in one append.
    if (k.size() <= 16 && findSpecial(k.data(), end) == end) {
        char buf[19];
        buf[0] = '"';
        std::memcpy(buf + 1, k.data(), k.size());
        buf[k.size() + 1] = '"';
        buf[k.size() + 2] = ':';
        out_.append(buf, k.size() + 3);
        return;
    }
    appendEscaped(out_, k);
    out_ += ':';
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
    // Below 1e15 every integer digit is significant, so the plain shortest form, when it has no exponent,
    // is already the layout wanted; it costs a tenth of the general path, and files hold many numbers.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (std::fabs(v) < 1e15 && std::find(buf, end, 'e') == end) {
        out_.append(buf, static_cast<size_t>(end - buf));
        return;
    }
    appendShortest(out_, v);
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
