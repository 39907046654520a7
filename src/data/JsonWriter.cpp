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
