/*
 * Converts bytes to Base64 text and back. Both encoders share one routine that differs only in
 * alphabet and padding; the decoder reads the standard, padded form alone, through a lookup table
 * built at compile time. Three bytes make 24 bits, which are cut into four 6-bit digits.
 */
#include "core/Base64.h"

#include <array>
#include <cstdint>

namespace {
constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::string_view bytes, std::string_view alphabet, bool pad) {
    std::string out;
    // Room for the padded length: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The uint8_t casts stop bytes from 0x80 up from being sign-extended over their
        // neighbours. "Man" is 0x4D616E and becomes "TWFu".
        const std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16 |
                                std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += alphabet[n >> 6 & 63];
        out += alphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    // One or two bytes remain, with zeros filling the missing bits. "M" yields the digits 19 and
    // 16, so "TQ", plus "==" when padded.
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    if (rest == 2) out += alphabet[n >> 6 & 63];
    if (pad) out.append(3 - rest, '=');
    return out;
}

constexpr std::array<std::int8_t, 256> decodeTable() {
    std::array<std::int8_t, 256> t{};
    // -1 marks every byte outside the standard alphabet, '=', '-' and '_' included.
    t.fill(-1);
    for (size_t i = 0; i < kStandard.size(); ++i)
        t[std::uint8_t(kStandard[i])] = std::int8_t(i);
    return t;
}
constexpr auto kDecode = decodeTable();
} // namespace

std::string base64Encode(std::string_view bytes) {
    return encode(bytes, kStandard, true);
}

std::string base64UrlEncode(std::string_view bytes) {
    return encode(bytes, kUrl, false);
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // A non-empty text has at least four characters here, so looking two from the end stays in
    // bounds.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t n = 0;
    const size_t digits = text.size() - padding;
    for (size_t i = 0; i < digits; ++i) {
        const std::int8_t v = kDecode[std::uint8_t(text[i])];
        if (v < 0) return std::nullopt; // also catches '=' before the end
        n = n << 6 | std::uint32_t(v);
        if (i % 4 == 3) {
            out += char(n >> 16 & 0xff);
            out += char(n >> 8 & 0xff);
            out += char(n & 0xff);
            n = 0;
        }
    }
    // Leftover bits must be zero so that every byte string has exactly one encoding.
    if (padding == 1) {
        // Three digits carry 18 bits, of which two are spare: "TWE=" gives "Ma".
        if (n & 0x3) return std::nullopt;
        out += char(n >> 10 & 0xff);
        out += char(n >> 2 & 0xff);
    } else if (padding == 2) {
        // Two digits carry 12 bits, of which four are spare: "TQ==" gives 77, 'M', while "TR=="
        // leaves a 1 over and is refused.
        if (n & 0xf) return std::nullopt;
        out += char(n >> 4 & 0xff);
    }
    return out;
}
