#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What a window shows, the whole screen when none: 32-bit pixels, bottom row first, with its size.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    friend bool operator==(const Picture&, const Picture&) = default;
};
Picture pictureOf(HWND window = nullptr);

// Writes what a window shows, the whole screen when none, as a 32-bit BMP file; its width and height.
std::pair<int, int> grabScreen(const std::string& path, HWND window = nullptr);
