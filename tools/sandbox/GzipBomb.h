#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace sandbox {

// Streams a valid gzip member that inflates to `size` zero bytes, about a thousandth of that on the wire,
// without ever holding either: the same flushed deflate block is sent again and again.
void streamGzipOfZeros(std::uint64_t size, const std::function<bool(std::string_view)>& write);

} // namespace sandbox
