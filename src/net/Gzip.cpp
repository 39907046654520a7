#include "net/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>

std::optional<std::string> gunzip(std::string_view gz, std::size_t limit) {
    z_stream stream{};
    // 16 + window bits: gzip header and trailer only.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    std::string out;
    std::array<char, 65536> buffer;
    int status = Z_OK;
    size_t left = gz.size();
    // zlib counts input in 32 bits; larger data is handed over in pieces.
    const auto feed = [&] {
        if (stream.avail_in == 0 && left > 0) {
            stream.avail_in = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
            left -= stream.avail_in;
        }
    };
    while (true) {
        feed();
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - stream.avail_out);
        if (out.size() > limit) {
            inflateEnd(&stream);
            return std::nullopt;
        }
        if (status == Z_STREAM_END) {
            if (stream.avail_in == 0 && left == 0) break;
            // Bytes after a member that do not start another (padding, say) are left, as gzip leaves them.
            const size_t next = gz.size() - left - stream.avail_in;
            if (gz.substr(next, 2) != "\x1f\x8b") break;
            if (inflateReset(&stream) != Z_OK) break;
            status = Z_OK;
            continue;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) break;
        // No progress possible: the data ends before the stream does.
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && left == 0) break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}
