#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What a window shows, the whole screen when none: 32-bit pixels as a BMP holds them, bottom row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // The pixel at a point of the client area, 0x00RRGGBB.
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(height - 1 - y) * width + x]; }
};
Picture pictureOf(HWND window = nullptr);

// Writes what a window shows, the whole screen when none, as a 32-bit BMP file; its width and height.
std::pair<int, int> grabScreen(const std::string& path, HWND window = nullptr);
