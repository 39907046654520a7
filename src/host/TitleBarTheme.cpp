#include "host/TitleBarTheme.h"

#include <dwmapi.h>

namespace {
// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers do not name.
constexpr DWORD kUseImmersiveDarkMode = 20;
} // namespace

void applyTitleBarTheme(HWND window) {
    DWORD lightApps = 0;
    DWORD size = sizeof lightApps;
    const LSTATUS read =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightApps, &size);
    if (read != ERROR_SUCCESS) return;
    const BOOL dark = lightApps == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof dark);
}
