/*
 * Assembles a gzip member from separately made pieces: a fixed header, one cached deflate block
 * per whole MiB, a finishing piece for the remainder, and the trailer. A false return from the
 * writer during the header or the blocks ends the stream early.
 */
#include "sandbox/GzipBomb.h"

#include <zlib.h>

#include <string>

namespace sandbox {

namespace {
constexpr std::uint64_t kBlock = 1 << 20;

// `n` zeros as raw deflate data, ended by `flush`.
std::string deflateZeros(std::uint64_t n, int flush) {
    z_stream z{};
    // Negative window bits give raw deflate without a header or checksum of its own, so the pieces
    // can be joined inside one gzip member.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string zeros(n, '\0');
    std::string out(deflateBound(&z, static_cast<uLong>(n)) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(n);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

uLong crcOfZeros(std::uint64_t n) {
    const std::string zeros(n, '\0');
    return crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(n));
}

void putLe32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
}
} // namespace

void streamGzipOfZeros(std::uint64_t size, const std::function<bool(std::string_view)>& write) {
    static constexpr char kHeader[] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, '\xff'};
    // A full flush leaves no history behind, so the block decodes the same wherever it stands.
    static const std::string block = deflateZeros(kBlock, Z_FULL_FLUSH);
    static const uLong blockCrc = crcOfZeros(kBlock);
    if (!write(std::string_view(kHeader, sizeof kHeader))) return;
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t done = 0;
    for (; done + kBlock <= size; done += kBlock) {
        if (!write(block)) return;
        // Derives the checksum of the joined data from the two parts' checksums, without going
        // over the zeros again.
        crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(kBlock));
    }
    // For 2.5 MiB the loop sends two blocks and leaves 512 KiB. Even a remainder of 0 needs the
    // Z_FINISH piece, which marks the end of the deflate data.
    const std::uint64_t rest = size - done;
    std::string tail = deflateZeros(rest, Z_FINISH);
    crc = crc32_combine(crc, crcOfZeros(rest), static_cast<z_off_t>(rest));
    putLe32(tail, static_cast<std::uint32_t>(crc));
    putLe32(tail, static_cast<std::uint32_t>(size & 0xffffffffu));
    write(tail);
}

} // namespace sandbox
