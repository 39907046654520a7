// Drives the real application under Wine as a person would: starts Tallymere.exe, waits for its window (the
// host shows it once the first frame is drawn) and, when asked, for a file the app writes, pictures the
// window, closes it and reports the app's exit code.
// Usage: app_driver <Tallymere.exe> <picture.bmp or -> <file to wait for or -> [seconds to wait for it]
#include "host/ScreenGrab.h"
#include "host/Utf16.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {
constexpr const wchar_t* kWindowClass = L"TALLYMERE_WIN32_WINDOW";

// Polls `ready` every 100 ms for up to `seconds`.
template <typename Ready> bool waitFor(Ready ready, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (ready()) return true;
        Sleep(100);
    }
    return false;
}

void say(const std::string& line) {
    std::printf("app_driver: %s\n", line.c_str());
    std::fflush(stdout);
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const std::wstring exe = argv[1];
    const std::string picture = utf8FromUtf16(argv[2]);
    const std::wstring awaited = argv[3];
    const int awaitSeconds = argc > 4 ? _wtoi(argv[4]) : 120;
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));

    // The app writes to the driver's own output, where the test reads what it says.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + exe + L"\"";
    const DWORD started = GetTickCount();
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        say("cannot start the app, error " + std::to_string(GetLastError()));
        return 2;
    }
    HWND window = nullptr;
    const bool shown = waitFor(
        [&] {
            window = FindWindowW(kWindowClass, nullptr);
            return (window && IsWindowVisible(window)) || WaitForSingleObject(process.hProcess, 0) == 0;
        },
        90);
    if (!shown || !window || !IsWindowVisible(window)) {
        say("no window");
        TerminateProcess(process.hProcess, 3);
        return 3;
    }
    say("first frame after " + std::to_string(GetTickCount() - started) + " ms");
    if (awaited != L"-") {
        const bool appeared = waitFor(
            [&] { return GetFileAttributesW(awaited.c_str()) != INVALID_FILE_ATTRIBUTES; }, awaitSeconds);
        say(appeared ? "file appeared" : "file did not appear");
    }
    if (picture != "-") {
        // Time for the screens to paint what the state change brought.
        Sleep(3000);
        const auto [width, height] = grabScreen(picture, window);
        say("pictured " + std::to_string(width) + "x" + std::to_string(height));
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        say("the app did not end after its window was closed");
        TerminateProcess(process.hProcess, 3);
        return 3;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    say("exit " + std::to_string(code));
    return static_cast<int>(code);
}
