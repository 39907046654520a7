#include "store/PackedColumn.h"

#include "core/JsonRead.h"

#include <array>
#include <bit>
#include <cmath>

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kNone = '.';
constexpr unsigned kMore = 32;
constexpr int kRealDigits = 11;

constexpr std::array<std::int8_t, 256> kValue = [] {
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}();

void appendBits(std::string& out, std::uint64_t zigzag) {
    do {
        const unsigned low = zigzag & 31;
        zigzag >>= 5;
        out += kAlphabet[low | (zigzag ? kMore : 0)];
    } while (zigzag);
}
} // namespace

void PackedColumn::appendInteger(std::string& out, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    appendBits(out, u << 1 ^ (v < 0 ? ~std::uint64_t(0) : 0));
}

void PackedColumn::appendOptInteger(std::string& out, std::optional<std::int64_t> v) {
    if (!v) return void(out += kNone);
    appendInteger(out, *v);
}

void PackedColumn::appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) return void(out += kNone);
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < kRealDigits; ++i, bits >>= 6)
        out += kAlphabet[bits & 63];
}

void PackedColumn::appendOptNumber(std::string& out, std::optional<double> v) {
    appendNumber(out, v.value_or(NAN));
}

bool PackedColumn::Reader::takeNone() {
    if (at_ == end_) JsonRead::invalid();
    if (*at_ != kNone) return false;
    ++at_;
    return true;
}

std::int64_t PackedColumn::Reader::integer() {
    std::uint64_t zigzag = 0;
    for (int shift = 0;; shift += 5) {
        if (at_ == end_ || shift > 60) JsonRead::invalid();
        const int c = kValue[static_cast<unsigned char>(*at_++)];
        if (c < 0) JsonRead::invalid();
        const auto low = static_cast<std::uint64_t>(c & 31);
        // The thirteenth character holds the 64th bit alone.
        if (shift == 60 && low > 15) JsonRead::invalid();
        zigzag |= low << shift;
        if (!(c & kMore)) break;
    }
    return static_cast<std::int64_t>(zigzag >> 1 ^ (0 - (zigzag & 1)));
}

std::optional<std::int64_t> PackedColumn::Reader::optInteger() {
    if (takeNone()) return std::nullopt;
    return integer();
}

double PackedColumn::Reader::number() {
    if (end_ - at_ < kRealDigits) JsonRead::invalid();
    std::uint64_t bits = 0;
    for (int i = 0; i < kRealDigits; ++i) {
        const int c = kValue[static_cast<unsigned char>(*at_++)];
        // The eleventh character holds the last four bits.
        if (c < 0 || (i == kRealDigits - 1 && c > 15)) JsonRead::invalid();
        bits |= static_cast<std::uint64_t>(c) << (6 * i);
    }
    const double v = std::bit_cast<double>(bits);
    if (!std::isfinite(v)) JsonRead::invalid();
    return v;
}

std::optional<double> PackedColumn::Reader::optNumber() {
    if (takeNone()) return std::nullopt;
    return number();
}
