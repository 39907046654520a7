#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// More than any report unpacks to; a small file that unpacks to more is a decompression bomb.
inline constexpr std::size_t kMaxGunzipBytes = std::size_t(256) << 20;

// The bytes inside gzip data, members one after another joined and bytes after the last member ignored,
// as gzip tools read them; none when it is not gzip, is damaged or unpacks to more than `limit` bytes.
std::optional<std::string> gunzip(std::string_view gz, std::size_t limit = kMaxGunzipBytes);
