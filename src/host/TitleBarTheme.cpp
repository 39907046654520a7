#include "host/TitleBarTheme.h"

#include "host/SystemLibrary.h"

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
    // dwmapi is not one of the libraries Windows always takes from its own folder, so it is not imported.
    using SetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    const auto setAttribute = systemFunction<SetAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
    if (!setAttribute) return;
    const BOOL dark = lightApps == 0 ? TRUE : FALSE;
    setAttribute(window, kUseImmersiveDarkMode, &dark, sizeof dark);
}
