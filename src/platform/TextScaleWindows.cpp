#include "platform/TextScale.h"

#include <windows.h>

// "Make text bigger" in Windows' accessibility settings, 100 to 225 per cent, which Qt does not apply to a
// font it sizes in pixels.
double desktopTextScale() {
    DWORD percent = 0;
    DWORD size = sizeof percent;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", L"TextScaleFactor",
                     RRF_RT_REG_DWORD, nullptr, &percent, &size) != ERROR_SUCCESS)
        return 1;
    return percent >= 100 && percent <= 225 ? percent / 100.0 : 1;
}
