// Drives the real application under Wine as a person would: starts Tallymere.exe, waits for its window (the
// host shows it once the first frame is drawn), when asked walks the set-up guide to its file picker, opens
// it, cancels it, opens it again and picks a file, clicking the guide's buttons where they are drawn, waits
// for a file the app writes, pictures the window, closes it and reports the app's exit code. What the app
// says through OutputDebugString, as it does on a user's Windows, is passed on.
// Usage: app_driver <Tallymere.exe> <picture.bmp or -> <file to wait for or -> [seconds to wait for it]
//                   [file to pick in the set-up guide]
#include "host/DebugStrings.h"
#include "host/ScreenGrab.h"
#include "host/Utf16.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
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

// Ends the dialog with a button and waits until it is gone.
bool endDialog(DWORD process, HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    return waitFor([&] { return findDialog(process) == nullptr; }, 60);
}

bool greenish(std::uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return g > r + 40 && g > b + 40;
}

bool bluish(std::uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return b > r + 60 && b > g + 30;
}

// The largest patch of a colour in a part of the picture that is at least `minWidth` by `minHeight`: a filled
// button, found where it is drawn. A row's run of the colour may be broken by the button's text, so gaps of
// up to `minHeight` pixels are bridged; runs one under the other make one patch.
std::optional<RECT> findPatch(const Picture& p, RECT within, bool (*colour)(std::uint32_t), int minWidth,
                              int minHeight) {
    within.right = std::min<LONG>(within.right, p.width);
    within.bottom = std::min<LONG>(within.bottom, p.height);
    std::optional<RECT> best;
    std::optional<RECT> patch;
    const auto close = [&] {
        const auto area = [](const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); };
        if (patch && patch->bottom - patch->top >= minHeight && (!best || area(*patch) > area(*best)))
            best = patch;
        patch.reset();
    };
    for (int y = within.top; y < within.bottom; ++y) {
        // The row's longest run, gaps bridged.
        int runLeft = 0, runRight = 0, left = -1, last = -1;
        for (int x = within.left; x < within.right; ++x) {
            if (!colour(p.at(x, y))) continue;
            if (left < 0 || x - last > minHeight) left = x;
            last = x;
            if (last + 1 - left > runRight - runLeft) {
                runLeft = left;
                runRight = last + 1;
            }
        }
        const bool run = runRight - runLeft >= minWidth;
        if (run && patch && runLeft < patch->right && runRight > patch->left) {
            patch->left = std::min<LONG>(patch->left, runLeft);
            patch->right = std::max<LONG>(patch->right, runRight);
            patch->bottom = y + 1;
            continue;
        }
        close();
        if (run) patch = RECT{runLeft, y, runRight, y + 1};
    }
    close();
    return best;
}

POINT centre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The client-file step's green "Choose the JSON file" button, the only green button of the set-up guide;
// a disabled one would be grey.
std::optional<RECT> pickerButton(const Picture& p) {
    return findPatch(p, {0, 0, p.width, p.height}, greenish, 60, 16);
}

// The footer's blue forward button in the bottom right corner of the guide, on every step before the
// client file's.
std::optional<RECT> forwardButton(const Picture& p) {
    return findPatch(p, {p.width / 2, p.height * 17 / 20, p.width, p.height}, bluish, 40, 16);
}

// Whether the pictures differ above row `y`, where the guide's pages are.
bool changedAbove(const Picture& a, const Picture& b, int y) {
    if (a.width != b.width || a.height != b.height) return true;
    // Bottom row first: the rows above `y` are the last ones.
    const size_t from = static_cast<size_t>(a.height - y) * a.width;
    return !std::equal(a.pixels.begin() + from, a.pixels.end(), b.pixels.begin() + from);
}

// Clicks the set-up guide's forward button until the client-file step shows its picker; false when it does
// not in two minutes. The guide is drawn some time after the window shows on a busy machine, and each click
// waits for the page it brings before the next; one that changed nothing for a long while is taken for lost
// and made again. A click too many does no harm: the last step has no forward button.
bool walkToThePicker(HWND window) {
    constexpr DWORD kLost = 15000;
    Picture atClick;
    DWORD clickedAt = 0;
    std::optional<RECT> clicked;
    int clicks = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 120000) {
        const Picture now = pictureOf(window);
        if (pickerButton(now)) {
            say("the guide's client-file step after " + std::to_string(clicks) + " clicks");
            return true;
        }
        const std::optional<RECT> forward = forwardButton(now);
        const bool changed = clicked && changedAbove(atClick, now, clicked->top);
        const bool lost = clicked && !changed && GetTickCount() - clickedAt > kLost;
        if (forward && (!clicked || changed || lost)) {
            if (lost) say("a click on the guide changed nothing");
            click(window, centre(*forward));
            atClick = now;
            clickedAt = GetTickCount();
            clicked = forward;
            ++clicks;
        }
        Sleep(200);
    }
    say("the guide shows no picker");
    return false;
}

// Clicks the picker's button and waits for the system's dialog; none when it does not come. The button is
// clicked once it is drawn and the window takes clicks; while the window is disabled, a dialog is on its way.
// A click that brought none in a long while is made again.
HWND openPicker(HWND window, DWORD process) {
    const DWORD start = GetTickCount();
    DWORD clickedAt = 0;
    bool clicked = false;
    while (GetTickCount() - start < 120000) {
        if (HWND dialog = findDialog(process)) {
            wchar_t title[256]{};
            GetWindowTextW(dialog, title, 256);
            say("dialog \"" + utf8FromUtf16(title) + "\"");
            return dialog;
        }
        if (IsWindowEnabled(window) && (!clicked || GetTickCount() - clickedAt > 20000)) {
            if (const std::optional<RECT> button = pickerButton(pictureOf(window))) {
                if (clicked) say("no dialog after a click on the picker");
                click(window, centre(*button));
                clickedAt = GetTickCount();
                clicked = true;
            }
        }
        Sleep(100);
    }
    say("no dialog");
    return nullptr;
}

// The set-up guide from its welcome page to the client-file step, whose picker is opened, cancelled, opened
// again and given `pick`.
void pickInTheGuide(HWND window, DWORD process, const std::wstring& pick) {
    if (!walkToThePicker(window)) return;
    HWND dialog = openPicker(window, process);
    if (!dialog) return;
    say(endDialog(process, dialog, IDCANCEL) ? "dialog cancelled" : "the dialog stayed after cancel");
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
    if (!pick.empty()) pickInTheGuide(window, process.dwProcessId, pick);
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
