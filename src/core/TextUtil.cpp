#include "core/TextUtil.h"

#include <QString>
#include <simdjson.h>

namespace {
// An ASCII byte that is not white space: no trimming can start or end there.
bool plainEnd(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && u < 0x80;
}
} // namespace

std::string trimmed(std::string_view s) {
    // Most texts need nothing trimmed; only the others pay for Unicode's notion of white space.
    if (s.empty() || (plainEnd(s.front()) && plainEnd(s.back()))) return std::string(s);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed().toStdString();
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string asciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string validUtf8(std::string_view s) {
    if (simdjson::validate_utf8(s.data(), s.size())) return std::string(s);
    // Qt's decoder turns each invalid sequence into one U+FFFD.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

std::string utf8Prefix(std::string_view s, size_t maxBytes) {
    if (s.size() > maxBytes) {
        size_t cut = maxBytes;
        // Back over continuation bytes to the start of the character that would be split.
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        s = s.substr(0, cut);
    }
    return validUtf8(s);
}
