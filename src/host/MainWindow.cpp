#include "host/MainWindow.h"

#include "host/Plugins.h"

#include <cstdio>

MainWindow::MainWindow(const ModuleLibrary& module, Project project)
    : module_(module), project_(std::move(project)) {}

MainWindow::~MainWindow() {
    destroy();
}

bool MainWindow::onCreate() {
    if (!Win32Window::onCreate()) return false;
    std::vector<const char*> argv;
    for (const std::string& argument : project_.arguments)
        argv.push_back(argument.c_str());
    const TallymereProject project{
        .assetsPath = project_.assetsPath.c_str(),
        .icuDataPath = project_.icuDataPath.c_str(),
        .modulePath = project_.modulePath.c_str(),
        .entrypoint = nullptr,
        .argc = static_cast<int>(argv.size()),
        .argv = argv.data(),
    };
    const RECT area = clientArea();
    TallymereEngine* engine = module_.engineCreate(&project);
    view_ = engine ? module_.viewCreate(area.right - area.left, area.bottom - area.top, engine) : nullptr;
    if (!view_ || !module_.viewWindow(view_)) {
        std::fputs("Failed to create view controller.\n", stderr);
        return false;
    }
    TallymereEngine* running = module_.viewEngine(view_);
    registerFileDialogPlugin(module_.registrar(running, TALLYMERE_FILE_DIALOGS_PLUGIN));
    registerUrlOpenerPlugin(module_.registrar(running, TALLYMERE_URL_OPENER_PLUGIN));
    setChildContent(module_.viewWindow(view_));
    // Hidden until the user interface has something to show.
    module_.onNextFrame(
        view_, [](void* window) { ShowWindow(static_cast<HWND>(window), SW_SHOWMAXIMIZED); }, handle());
    module_.forceRedraw(view_);
    return true;
}

void MainWindow::onDestroy() {
    if (view_) {
        module_.viewDestroy(view_);
        view_ = nullptr;
    }
    Win32Window::onDestroy();
}

LRESULT MainWindow::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (view_) {
        LRESULT result = 0;
        if (module_.handleMessage(view_, window, message, wparam, lparam, &result)) return result;
    }
    if (message == WM_FONTCHANGE && view_) module_.reloadFonts(module_.viewEngine(view_));
    return Win32Window::messageHandler(window, message, wparam, lparam);
}
