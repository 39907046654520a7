#include "host/Win32Window.h"

#include "host/SystemLibrary.h"
#include "host/TitleBarTheme.h"

#include <shellscalingapi.h>

namespace {
constexpr const wchar_t* kClassName = L"TALLYMERE_WIN32_WINDOW";
constexpr int kIconResource = 101;

// The DPI of a monitor: shcore's answer from Windows 8.1 on, the screen's before it.
UINT monitorDpi(HMONITOR monitor) {
    UINT dpi = 0;
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
    if (const auto get = systemFunction<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor")) {
        UINT dpiY = 0;
        if (get(monitor, MDT_EFFECTIVE_DPI, &dpi, &dpiY) != S_OK) dpi = 0;
    }
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    return dpi;
}

int scaled(int logical, double scale) {
    return static_cast<int>(logical * scale);
}

// Windows 10 before version 1703 scales the title bar only when asked to.
void enableNonClientDpiScaling(HWND window) {
    using EnableFn = BOOL(WINAPI*)(HWND);
    if (const auto enable = systemFunction<EnableFn>(L"user32.dll", "EnableNonClientDpiScaling"))
        enable(window);
}
} // namespace

int Win32Window::liveWindows_ = 0;
bool Win32Window::classRegistered_ = false;

Win32Window::Win32Window() {
    ++liveWindows_;
}

Win32Window::~Win32Window() {
    --liveWindows_;
    destroy();
}

const wchar_t* Win32Window::windowClass() {
    if (!classRegistered_) {
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kIconResource));
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
        classRegistered_ = true;
    }
    return kClassName;
}

bool Win32Window::create(const std::wstring& title, Point origin, Size size) {
    destroy();
    const wchar_t* cls = windowClass();
    const POINT target{origin.x, origin.y};
    const double scale = monitorDpi(MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST)) / 96.0;
    HWND window =
        CreateWindowExW(0, cls, title.c_str(), WS_OVERLAPPEDWINDOW, scaled(origin.x, scale),
                        scaled(origin.y, scale), scaled(size.width, scale), scaled(size.height, scale),
                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    applyTitleBarTheme(window);
    return onCreate();
}

void Win32Window::destroy() {
    onDestroy();
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (liveWindows_ == 0 && classRegistered_) {
        UnregisterClassW(kClassName, nullptr);
        classRegistered_ = false;
    }
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->window_ = window;
    } else if (Win32Window* self = fromHandle(window)) {
        return self->messageHandler(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

Win32Window* Win32Window::fromHandle(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        window_ = nullptr;
        destroy();
        if (quitOnClose_) PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        const RECT area = clientArea();
        if (child_)
            MoveWindow(child_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        if (child_) SetFocus(child_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::setChildContent(HWND content) {
    child_ = content;
    SetParent(content, window_);
    const RECT area = clientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::clientArea() const {
    RECT area{};
    GetClientRect(window_, &area);
    return area;
}
