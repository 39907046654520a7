#pragma once

#include <string>

// One UTF-16 text as UTF-8: at most its first 32,767 code units, empty when it is not valid UTF-16.
std::string utf8FromUtf16(const wchar_t* text);
// UTF-8 as UTF-16; empty when it is not valid UTF-8.
std::wstring utf16FromUtf8(const char* text);
