// The Windows host: opens the application's window, starts the module in it and runs the message loop.
#include "host/CommandLine.h"
#include "host/Console.h"
#include "host/MainWindow.h"

#include <objbase.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // Before anything loads a library: libraries asked for by name come from the system folder and the
    // application's folder only, never from the current folder or PATH.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    attachConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Project project{
        .assetsPath = L"data\\assets",
        .icuDataPath = L"data\\icudtl.dat",
        .modulePath = L"data\\app.dll",
        .arguments = commandLineArguments(),
    };
    const std::optional<ModuleLibrary> module = ModuleLibrary::load(project.modulePath);
    if (!module) return 1;
    MainWindow window(*module, std::move(project));
    if (!window.create(L"Tallymere", {10, 10}, {1280, 800})) return 1;
    window.setQuitOnClose(true);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return 0;
}
