#include "host/Utf16.h"

#include <windows.h>

#include <cwchar>

namespace {
// The longest command line Windows passes, so no argument can be longer.
constexpr size_t kMaxUnits = 32767;
} // namespace

std::string utf8FromUtf16(const wchar_t* text) {
    const int units = static_cast<int>(wcsnlen(text, kMaxUnits));
    if (units == 0) return {};
    const int bytes =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string utf8(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), bytes, nullptr,
                            nullptr) != bytes)
        return {};
    return utf8;
}

std::wstring utf16FromUtf8(const char* text) {
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (units <= 1) return {};
    std::wstring utf16(static_cast<size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, utf16.data(), units) != units) return {};
    utf16.resize(static_cast<size_t>(units - 1));
    return utf16;
}
