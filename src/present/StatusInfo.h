#pragma once

#include "core/Records.h"

#include <cstdint>
#include <string>

// How one release state is shown everywhere: label, colour, icon and what it means to the user.
struct StatusInfo {
    std::string label;
    std::uint32_t color; // ARGB
    char16_t icon;       // code point in the Material Icons font
    std::string help;
};

// Texts in the language in force at the call.
StatusInfo statusInfo(AppStatus status);
// "Üretim · 1.4.0 (41, 42) · kademeli dağıtımda" / "Production · 1.4.0 (41, 42) · rolling out".
std::string releaseLabel(const TrackRelease& release);
// The help text for an App Store app.
std::string iosStatusHelp(AppStatus status);
