// Drives the real application under Wine as a person would: starts Tallymere.exe, waits for its window (the
// host shows it once the first frame is drawn), when asked walks the set-up guide to its file picker, opens
// it, cancels it, opens it again and picks a file, waits for a file the app writes, pictures the window,
// closes it and reports the app's exit code. What the app says through OutputDebugString, as it does on a
// user's Windows, is passed on.
// Usage: app_driver <Tallymere.exe> <picture.bmp or -> <file to wait for or -> [seconds to wait for it]
//                   [file to pick in the set-up guide]
#include "host/DebugStrings.h"
#include "host/ScreenGrab.h"
#include "host/Utf16.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {
constexpr const wchar_t* kWindowClass = L"TALLYMERE_WIN32_WINDOW";
// Windows' class of dialog boxes, the common file dialogs among them.
constexpr const wchar_t* kDialogClass = L"#32770";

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

void press(WORD key) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// A left click at a point of the window's client area.
void click(HWND window, POINT at) {
    ClientToScreen(window, &at);
    const int width = GetSystemMetrics(SM_CXSCREEN) - 1;
    const int height = GetSystemMetrics(SM_CYSCREEN) - 1;
    INPUT input[3]{};
    for (INPUT& i : input)
        i.type = INPUT_MOUSE;
    input[0].mi.dx = at.x * 65535 / width;
    input[0].mi.dy = at.y * 65535 / height;
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
}

// The process's visible dialog box, if any.
HWND findDialog(DWORD process) {
    struct Search {
        DWORD process;
        HWND found;
    } search{process, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t name[16]{};
            GetClassNameW(w, name, 16);
            if (owner != s.process || !IsWindowVisible(w) || std::wstring(name) != kDialogClass) return TRUE;
            s.found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The dialog's first visible edit field, where the file dialog takes a file name.
HWND findEdit(HWND dialog) {
    HWND found = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM data) -> BOOL {
            wchar_t name[16]{};
            GetClassNameW(w, name, 16);
            if (!IsWindowVisible(w) || _wcsicmp(name, L"Edit") != 0) return TRUE;
            *reinterpret_cast<HWND*>(data) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Presses the focused button, which opens the file picker, and waits for the dialog; none when it does
// not come.
HWND openPicker(HWND window, DWORD process) {
    SetForegroundWindow(window);
    press(VK_RETURN);
    HWND dialog = nullptr;
    if (!waitFor([&] { return (dialog = findDialog(process)) != nullptr; }, 30)) {
        say("no dialog");
        return nullptr;
    }
    wchar_t title[256]{};
    GetWindowTextW(dialog, title, 256);
    say("dialog \"" + utf8FromUtf16(title) + "\"");
    return dialog;
}

// Ends the dialog with a button and waits until it is gone.
bool endDialog(DWORD process, HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    return waitFor([&] { return findDialog(process) == nullptr; }, 30);
}

// The set-up guide from its welcome page to the client-file step, whose picker gets the focus: the footer's
// forward button sits in the bottom right corner, 40 by 20 pixels in from the edges.
void walkToThePicker(HWND window, DWORD process, const std::wstring& pick) {
    SetForegroundWindow(window);
    RECT area{};
    GetClientRect(window, &area);
    for (int step = 0; step < 4; ++step) {
        click(window, {area.right - 52, area.bottom - 34});
        // The page slides in over 220 ms.
        Sleep(800);
    }
    HWND dialog = openPicker(window, process);
    if (!dialog) return;
    say(endDialog(process, dialog, IDCANCEL) ? "dialog cancelled" : "the dialog stayed after cancel");
    Sleep(1000);
    dialog = openPicker(window, process);
    if (!dialog) return;
    HWND edit = findEdit(dialog);
    if (!edit) {
        say("the dialog has no file name field");
        return;
    }
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pick.c_str()));
    say(endDialog(process, dialog, IDOK) ? "dialog picked" : "the dialog stayed after a pick");
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const std::wstring exe = argv[1];
    const std::string picture = utf8FromUtf16(argv[2]);
    const std::wstring awaited = argv[3];
    const int awaitSeconds = argc > 4 ? _wtoi(argv[4]) : 120;
    const std::wstring pick = argc > 5 ? argv[5] : L"";
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));

    DebugStrings debugStrings([](const std::string& text) { say("app says: " + text); });
    if (!debugStrings.listening()) say("cannot listen to the app's debug strings");
    // The app writes its messages where a user's Windows has them, not to the test's standard error.
    SetEnvironmentVariableW(L"QT_FORCE_STDERR_LOGGING", nullptr);

    // The app's standard output and error are the driver's, where the test reads them.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + exe + L"\"";
    const DWORD started = GetTickCount();
    // Suspended until its debug strings are followed.
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        folder.c_str(), &startup, &process)) {
        say("cannot start the app, error " + std::to_string(GetLastError()));
        return 2;
    }
    debugStrings.follow(process.dwProcessId);
    ResumeThread(process.hThread);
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
    if (!pick.empty()) walkToThePicker(window, process.dwProcessId, pick);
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
