#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The module's view inside the host's window: a child window that draws the user interface.
class EmbeddedView {
public:
    virtual ~EmbeddedView() = default;
    virtual HWND window() const = 0;
    // True, with `result` set, when the module handles a message of the host's top-level window.
    virtual bool handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) = 0;
    // Calls `done` once, when the next frame has been drawn.
    virtual void onNextFrame(std::function<void()> done) = 0;
    virtual void forceRedraw() = 0;
};

// The running application module as the Windows host embeds it.
class EmbeddedEngine {
public:
    virtual ~EmbeddedEngine() = default;
    // None when the view cannot be created.
    virtual std::unique_ptr<EmbeddedView> createView(int width, int height) = 0;
    virtual void reloadFonts() = 0;
};

// Starts the application with the host's arguments (UTF-8); none when it cannot run.
std::unique_ptr<EmbeddedEngine> startEmbeddedEngine(const std::vector<std::string>& arguments);
