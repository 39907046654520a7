#pragma once

#include "host/ModuleLibrary.h"
#include "host/Win32Window.h"

#include <string>
#include <vector>

// The project description the module is started with, kept alive as long as the module may read it.
struct Project {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring modulePath;
    std::vector<std::string> arguments;
};

// The application's window: the module's view as its only child, shown once the first frame is drawn.
class MainWindow : public Win32Window {
public:
    MainWindow(const ModuleLibrary& module, Project project);
    ~MainWindow() override;

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool onCreate() override;
    void onDestroy() override;

private:
    const ModuleLibrary& module_;
    Project project_;
    TallymereView* view_ = nullptr;
};
