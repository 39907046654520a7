#pragma once

#include <windows.h>

#include <string>
#include <utility>

// Writes an area of the screen, the whole screen when none, as a 32-bit BMP file; its width and height.
std::pair<int, int> grabScreen(const std::string& path, const RECT* area = nullptr);
