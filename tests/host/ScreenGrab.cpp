/*
 * Copies a window's client area, or the whole screen, through a GDI memory bitmap into plain
 * pixels, and can write those pixels out as a BMP file. The file writer takes its pixels from the
 * reader, and both describe them with a positive height, which GDI and the BMP format read as
 * bottom row first, so no row is ever flipped.
 */
#include "host/ScreenGrab.h"

#include <cstdio>

Picture pictureOf(HWND window) {
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Another process's window is read through its own device context: Wine's screen shows none of it.
    if (window) GetClientRect(window, &r);
    Picture p;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    if (p.width <= 0 || p.height <= 0) return {};
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = p.width;
    info.bmiHeader.biHeight = p.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, p.width, p.height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    if (bits) {
        // The bits belong to the bitmap and go with DeleteObject, hence the copy first. At 32 bits
        // a pixel rows need no padding, so width × height values cover them all.
        const auto* first = static_cast<const std::uint32_t*>(bits);
        p.pixels.assign(first, first + static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    } else {
        p = {};
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return p;
}

std::pair<int, int> grabScreen(const std::string& path, HWND window) {
    const Picture p = pictureOf(window);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = p.width;
    info.biHeight = p.height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD size = static_cast<DWORD>(p.pixels.size() * sizeof(std::uint32_t));
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    // 14 + 40 = 54 bytes come before the pixels.
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + size;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&header, sizeof header, 1, f);
        std::fwrite(&info, sizeof info, 1, f);
        std::fwrite(p.pixels.data(), size, 1, f);
        std::fclose(f);
    }
    return {p.width, p.height};
}
