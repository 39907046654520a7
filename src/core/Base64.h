#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 text for bytes that must live in text files and URLs.

// Standard alphabet with '=' padding.
std::string base64Encode(std::string_view bytes);
// Strict inverse of base64Encode: none for any character outside the alphabet, a length that is not a
// multiple of four, misplaced padding, or nonzero bits left over in the last character.
std::optional<std::string> base64Decode(std::string_view text);
// URL-safe alphabet ('-' and '_'), without padding.
std::string base64UrlEncode(std::string_view bytes);
