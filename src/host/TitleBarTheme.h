#pragma once

#include <windows.h>

// Gives the window a dark title bar when the user's apps use the dark mode, a light one otherwise; leaves it
// as it is when the setting cannot be read.
void applyTitleBarTheme(HWND window);
