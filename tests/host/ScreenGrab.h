#pragma once

#include <windows.h>

#include <string>
#include <utility>

// Writes what a window shows, the whole screen when none, as a 32-bit BMP file; its width and height.
std::pair<int, int> grabScreen(const std::string& path, HWND window = nullptr);
