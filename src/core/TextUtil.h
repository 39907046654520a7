#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text without leading and trailing white space.
std::string trimmed(std::string_view s);

// The text with its ASCII letters in lower or upper case; every other byte as it was.
std::string asciiLower(std::string_view s);
std::string asciiUpper(std::string_view s);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, so text from outside can be
// stored and shown whatever encoding it came in.
std::string validUtf8(std::string_view s);

// At most `maxBytes` of the text, never cutting a character in two; invalid sequences become U+FFFD.
std::string utf8Prefix(std::string_view s, size_t maxBytes);
