/*
 * Compresses small texts with zlib and checks what gunzip() returns for whole, joined, padded,
 * damaged and oversized input. The result is either the complete text or nothing, so a damaged
 * second member also discards the good first one.
 */
#include "net/Gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {
// One gzip member holding `text`.
std::string gzip(const std::string& text) {
    z_stream s{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case for one pass, so a single call with Z_FINISH can complete
    // the stream. The surplus is cut off afterwards.
    std::string out(deflateBound(&s, static_cast<uLong>(text.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}
} // namespace

TEST(Gunzip, ReadsAsGzipToolsDo) {
    const std::string a = gzip("first\n"), b = gzip("second\n");
    // A gzip member ends with eight bytes, a checksum and a length. Cutting off 6 or 4 leaves the
    // compressed data whole but the trailer short, and that alone must fail.
    const struct {
        const char* name;
        std::string data;
        std::optional<std::string> want;
    } cases[] = {
        {"one member", a, "first\n"},
        {"members joined", a + b, "first\nsecond\n"},
        {"zero padding after the last member", a + std::string(512, '\0'), "first\n"},
        {"trailing bytes that are not a member", a + "junk", "first\n"},
        {"a damaged second member", a + b.substr(0, b.size() - 6), std::nullopt},
        {"cut short", a.substr(0, a.size() - 4), std::nullopt},
        {"not gzip", "plain text", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gunzip(c.data), c.want) << c.name;
}

TEST(Gunzip, ADecompressionBombFailsInsteadOfFillingMemory) {
    const std::string bomb = gzip(std::string(4 << 20, '\0')); // 4 MiB of zeros in a few kilobytes
    ASSERT_LT(bomb.size(), 10'000u);
    EXPECT_EQ(gunzip(bomb, 1 << 20), std::nullopt);
    // The same bytes pass under a limit of 8 MiB, so it was the limit of 1 MiB that stopped the 4
    // MiB of output above.
    EXPECT_EQ(gunzip(bomb, 8 << 20)->size(), 4u << 20);
}
