// A stand-in for the application module on Windows, for testing the host under Wine: it implements the
// module's C interface with plain Win32, records every call it receives to `calls.txt` beside it, and runs
// the commands of `standin.txt` beside it once its first frame is shown.
#define TALLYMERE_MODULE_BUILD
#include "host/AppModule.h"
#include "host/ScreenGrab.h"

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>

// A registrar that knows the plug-in it was asked for.
struct NamedRegistrar {
    // Must stay the first member: callers hold a pointer to it, which provide() casts back to the
    // whole struct.
    TallymereRegistrar base;
    std::string plugin;
};

// Owns its registrars, one per plug-in name. They are held by pointer, so the addresses given out
// stay valid until the engine is deleted.
struct TallymereEngine {
    std::map<std::string, std::unique_ptr<NamedRegistrar>> registrars;
};

// Owns its engine as well as its window and frame; tallymere_view_destroy releases all three.
struct TallymereView {
    TallymereEngine* engine;
    HWND window;
    // The last picture drawn, null until the first drawFrame; painting only copies from it.
    HBITMAP frame = nullptr;
    int frames = 0;
    // Serves one frame: drawFrame clears it before calling it.
    TallymereFrameCallback onFrame = nullptr;
    void* onFrameUser = nullptr;
};

namespace {
// Posted rather than sent, so that drawing runs later from the message loop and not inside a
// resize or the host's call.
constexpr UINT kDrawFrame = WM_APP + 1;
constexpr UINT_PTR kCommandTimer = 1;

// Set first in tallymere_engine_create; the files read and written here are all found through it.
std::wstring g_folder;
// Run first in, first out, one per timer tick.
std::deque<std::string> g_commands;
bool g_failView = false;

// The folder of this library, with its trailing backslash.
std::wstring libraryFolder() {
    HMODULE self = nullptr;
    // The function's own address identifies the library it lives in, whatever its file name. The
    // reference count is left alone, so there is no handle to free.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&libraryFolder), &self);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    const std::wstring full(path);
    return full.substr(0, full.find_last_of(L'\\') + 1);
}

// Opens, appends and closes for each line, so what was recorded is on file even if the process is
// terminated later. When the file cannot be opened the line is dropped.
void record(const std::string& line) {
    if (FILE* f = _wfopen((g_folder + L"calls.txt").c_str(), L"ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

std::string utf8(const wchar_t* text) {
    if (!text) return "(none)";
    // A length of -1 makes the count include the terminator: "abc" gives 4 bytes, and the last one
    // is cut off below.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::string hex(const char* bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char* p = bytes; *p; ++p) {
        // Unsigned, or bytes from 0x80 up could give negative indexes. "Az" becomes "417a", and an
        // empty string "-".
        const auto b = static_cast<unsigned char>(*p);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out.empty() ? "-" : out;
}

// Without the control file there are no commands. "fail-view" becomes a flag instead of joining
// the queue, because it has to act before there is a view to run commands.
void readControl() {
    FILE* f = _wfopen((g_folder + L"standin.txt").c_str(), L"rb");
    if (!f) return;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
            command.pop_back();
        if (command == "fail-view")
            g_failView = true;
        else if (!command.empty())
            g_commands.push_back(command);
    }
    std::fclose(f);
}

// Looked up afresh each time, since the view starts under a message-only parent and its root
// changes when it is given another.
HWND topLevel(const TallymereView* view) {
    return GetAncestor(view->window, GA_ROOT);
}

// Position, then size: left 10, top 20, right 110, bottom 70 reads "10,20,100x50".
std::string rectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top);
}

void report(const TallymereView* view) {
    HWND root = topLevel(view);
    // Gives the restored rectangle even while the window is maximised; the length must be filled
    // in before the call.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(root, &placement);
    RECT client{};
    GetClientRect(root, &client);
    RECT child{};
    GetWindowRect(view->window, &child);
    // Turns the child's screen rectangle into the root's client coordinates, treating it as two
    // points, so it can be compared with the client area.
    MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&child), 2);
    RECT outer{};
    GetWindowRect(root, &outer);
    record("report visible=" + std::to_string(IsWindowVisible(root) ? 1 : 0) + " zoomed=" +
           std::to_string(IsZoomed(root) ? 1 : 0) + " restored=" + rectText(placement.rcNormalPosition) +
           " window=" + rectText(outer) + " client=" + rectText(client) + " child=" + rectText(child) +
           " parent=" + std::to_string(GetParent(view->window) == root ? 1 : 0));
}

void grab(const std::string& path) {
    const auto [width, height] = grabScreen(path);
    record("grabbed " + std::to_string(width) + "x" + std::to_string(height));
}

// Runs one line of the control file: a verb, then its arguments. An unknown verb does nothing and
// leaves no record.
void runCommand(TallymereView* view, const std::string& command) {
    std::istringstream words(command);
    std::string verb;
    words >> verb;
    HWND root = topLevel(view);
    if (verb == "report") {
        report(view);
    } else if (verb == "resize") {
        int width = 0, height = 0;
        words >> width >> height;
        // Leaves the maximised or minimised state first, so that the new size applies to a normal
        // window.
        ShowWindow(root, SW_RESTORE);
        SetWindowPos(root, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (verb == "fontchange") {
        record("sending WM_FONTCHANGE");
        // Sent, so the window has handled it before the next command can run.
        SendMessageW(root, WM_FONTCHANGE, 0, 0);
    } else if (verb == "grab") {
        std::string path;
        // Takes the rest of the line, so a path may contain spaces.
        std::getline(words >> std::ws, path);
        grab(path);
    } else if (verb == "load") {
        // A library asked for by name alone, as a module's code may do.
        std::string name;
        words >> name;
        const std::wstring wide(name.begin(), name.end());
        record("load " + name + (LoadLibraryW(wide.c_str()) ? " loaded" : " missing"));
    } else if (verb == "close") {
        record("closing");
        // Posted, so this command and the timer message around it finish before closing can
        // destroy the view they use.
        PostMessageW(root, WM_CLOSE, 0, 0);
    }
}

// Renders the user interface into the view's frame, which painting then shows.
void drawFrame(TallymereView* view) {
    RECT area{};
    GetClientRect(view->window, &area);
    HDC window = GetDC(view->window);
    HDC memory = CreateCompatibleDC(window);
    if (view->frame) DeleteObject(view->frame);
    // Made from the window's context: a new memory context holds a monochrome bitmap and would
    // yield another one.
    view->frame = CreateCompatibleBitmap(window, area.right, area.bottom);
    HGDIOBJ old = SelectObject(memory, view->frame);
    HBRUSH background = CreateSolidBrush(RGB(0x0D, 0x11, 0x17));
    FillRect(memory, &area, background);
    DeleteObject(background);
    RECT sidebar{0, 0, 260, area.bottom};
    HBRUSH panel = CreateSolidBrush(RGB(0x16, 0x1B, 0x22));
    FillRect(memory, &sidebar, panel);
    DeleteObject(panel);
    RECT accent{300, 40, 560, 48};
    HBRUSH blue = CreateSolidBrush(RGB(0x58, 0xA6, 0xFF));
    FillRect(memory, &accent, blue);
    DeleteObject(blue);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(0xE6, 0xED, 0xF3));
    const std::wstring title =
        L"Tallymere \x2014 stand-in runtime, frame " + std::to_wstring(view->frames + 1);
    TextOutW(memory, 300, 64, title.c_str(), static_cast<int>(title.size()));
    const std::wstring size =
        L"client area " + std::to_wstring(area.right) + L" \x00D7 " + std::to_wstring(area.bottom);
    SetTextColor(memory, RGB(0x8B, 0x94, 0x9E));
    TextOutW(memory, 300, 92, size.c_str(), static_cast<int>(size.size()));
    // The frame must be out of this context before painting can select it into its own.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(view->window, window);
    ++view->frames;
    InvalidateRect(view->window, nullptr, FALSE);
    if (TallymereFrameCallback callback = view->onFrame) {
        // Cleared before the call, so a callback that asks for the next frame again keeps its new
        // request.
        view->onFrame = nullptr;
        record("frame " + std::to_string(view->frames) +
               " drawn visible=" + std::to_string(IsWindowVisible(topLevel(view)) ? 1 : 0));
        // The records on either side show whether the callback made the window visible or
        // maximised it.
        callback(view->onFrameUser);
        record("frame callback returned visible=" + std::to_string(IsWindowVisible(topLevel(view)) ? 1 : 0) +
               " zoomed=" + std::to_string(IsZoomed(topLevel(view)) ? 1 : 0));
        // Commands start only after a frame callback has returned; the timer then repeats every
        // 200 ms.
        SetTimer(view->window, kCommandTimer, 200, nullptr);
    }
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null for messages that arrive while the window is still being created, hence the checks
    // below.
    auto* view = reinterpret_cast<TallymereView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case kDrawFrame:
        if (view) drawFrame(view);
        return 0;
    case WM_SIZE:
        if (view) PostMessageW(window, kDrawFrame, 0, 0);
        return 0;
    case WM_TIMER:
        if (view && wparam == kCommandTimer && !g_commands.empty()) {
            const std::string command = g_commands.front();
            // Taken off the queue before it runs, so a message loop nested in the command could
            // not start it twice.
            g_commands.pop_front();
            runCommand(view, command);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Called even with no frame to show, because it marks the area as painted; otherwise
        // WM_PAINT would keep coming.
        HDC dc = BeginPaint(window, &paint);
        if (view && view->frame) {
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, view->frame);
            RECT area{};
            GetClientRect(window, &area);
            BitBlt(dc, 0, 0, area.right, area.bottom, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        EndPaint(window, &paint);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Reached through the function pointer in the registrar. It records only whether a table was
// passed and never reads it.
void provide(TallymereRegistrar* registrar, const void* functions) {
    const auto* named = reinterpret_cast<const NamedRegistrar*>(registrar);
    record("provide " + named->plugin + (functions ? " table" : " none"));
}
} // namespace

extern "C" {

TallymereEngine* tallymere_engine_create(const TallymereProject* project) {
    // The folder has to be known before the control file is read or a line recorded.
    g_folder = libraryFolder();
    readControl();
    record("engine_create assets=" + utf8(project->assetsPath) + " icu=" + utf8(project->icuDataPath) +
           " module=" + utf8(project->modulePath) +
           " entrypoint=" + (project->entrypoint ? project->entrypoint : "(default)") +
           " argc=" + std::to_string(project->argc));
    // Arguments are recorded in hex, so line breaks or non-ASCII bytes in them cannot upset the
    // one-line records.
    for (int i = 0; i < project->argc; ++i)
        record("arg " + std::to_string(i) + " " + hex(project->argv[i]));
    return new TallymereEngine;
}

TallymereView* tallymere_view_create(int width, int height, TallymereEngine* engine) {
    record("view_create " + std::to_string(width) + "x" + std::to_string(height));
    if (g_failView) {
        record("view_create failed");
        // The view takes over the engine even when creation fails, so the caller must not use or
        // delete it afterwards.
        delete engine;
        return nullptr;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = viewProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TallymereStandInView";
    // For a second view this fails because the class exists, and the first registration goes on
    // serving.
    RegisterClassW(&wc);
    auto* view = new TallymereView{engine, nullptr};
    // The message-only parent keeps the view off the screen until it is moved into another window.
    view->window = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                   HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(view->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    return view;
}

void tallymere_view_destroy(TallymereView* view) {
    record("view_destroy");
    // The window goes first, since its last messages still reach viewProc, which reads the view.
    // Deleting the engine also ends the registrars handed out.
    DestroyWindow(view->window);
    if (view->frame) DeleteObject(view->frame);
    delete view->engine;
    delete view;
}

TallymereEngine* tallymere_view_engine(TallymereView* view) {
    return view->engine;
}

HWND tallymere_view_window(TallymereView* view) {
    return view->window;
}

// Only notes that the message was offered; the result is left untouched.
int tallymere_view_handle_message(TallymereView*, HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == WM_FONTCHANGE) record("offered WM_FONTCHANGE");
    return 0;
}

// Holds one request, so a later call replaces a pending one. It does not cause a frame itself: a
// resize or a forced redraw does.
void tallymere_view_on_next_frame(TallymereView* view, TallymereFrameCallback callback, void* user) {
    record("on_next_frame");
    view->onFrame = callback;
    view->onFrameUser = user;
}

void tallymere_view_force_redraw(TallymereView* view) {
    record("force_redraw visible=" + std::to_string(IsWindowVisible(topLevel(view)) ? 1 : 0));
    PostMessageW(view->window, kDrawFrame, 0, 0);
}

void tallymere_engine_reload_fonts(TallymereEngine*) {
    record("reload_fonts");
}

TallymereRegistrar* tallymere_engine_registrar(TallymereEngine* engine, const char* plugin) {
    record(std::string("registrar ") + plugin);
    auto& registrar = engine->registrars[plugin];
    // Created on the first request for a name; later requests for it get the same registrar.
    if (!registrar) registrar = std::make_unique<NamedRegistrar>(NamedRegistrar{{provide}, plugin});
    return &registrar->base;
}
}
