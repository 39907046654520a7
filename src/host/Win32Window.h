#pragma once

#include <windows.h>

#include <string>

// One top-level window of the host's window class: creation at the monitor's scale, the messages every
// window shares, and a child window that fills the client area.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at `origin` with `size` in logical pixels scaled for the monitor nearest to
    // the origin; false when the window or `onCreate` fails.
    bool create(const std::wstring& title, Point origin, Size size);
    void destroy();

    // Makes `content` the child that fills the client area and holds the keyboard focus.
    void setChildContent(HWND content);
    // Posts the quit message when the window is destroyed.
    void setQuitOnClose(bool quit) { quitOnClose_ = quit; }

    HWND handle() const { return window_; }
    RECT clientArea() const;

protected:
    virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool onCreate() { return true; }
    virtual void onDestroy() {}

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window* fromHandle(HWND window);
    static const wchar_t* windowClass();

    HWND window_ = nullptr;
    HWND child_ = nullptr;
    bool quitOnClose_ = false;

    static int liveWindows_;
    static bool classRegistered_;
};
