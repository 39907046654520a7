#pragma once

// The C interface that the application module exports on Windows and the only way the host reaches it. The
// module implements it with Qt; the tests' stand-in runtime implements it with plain Win32.
#include <stddef.h>
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// The module exports these functions; the host looks them up by name when it loads the module.
#ifdef TALLYMERE_MODULE_BUILD
#define TALLYMERE_MODULE_API __declspec(dllexport)
#else
#define TALLYMERE_MODULE_API
#endif

typedef struct TallymereEngine TallymereEngine;
typedef struct TallymereView TallymereView;

// What a native plug-in is given to serve the module: `provide` hands over the plug-in's function table (one
// of those below), which must outlive the engine.
typedef struct TallymereRegistrar {
    void (*provide)(struct TallymereRegistrar* self, const void* functions);
} TallymereRegistrar;

// What the module is started with: paths relative to the executable's folder, and the arguments (UTF-8).
typedef struct TallymereProject {
    const wchar_t* assetsPath;
    const wchar_t* icuDataPath;
    const wchar_t* modulePath;
    // The module's entry point; none for its default one.
    const char* entrypoint;
    int argc;
    const char* const* argv;
} TallymereProject;

// Starts the module; none when it cannot run.
TALLYMERE_MODULE_API TallymereEngine* tallymere_engine_create(const TallymereProject* project);
// A view of the given client size in physical pixels; it takes the engine over, and destroying the view
// shuts the engine down with it. None on failure, when the engine is destroyed already.
TALLYMERE_MODULE_API TallymereView* tallymere_view_create(int width, int height, TallymereEngine* engine);
TALLYMERE_MODULE_API void tallymere_view_destroy(TallymereView* view);
TALLYMERE_MODULE_API TallymereEngine* tallymere_view_engine(TallymereView* view);
// The child window that draws the user interface.
TALLYMERE_MODULE_API HWND tallymere_view_window(TallymereView* view);
// Offers a message of the top-level window; non-zero, with `*result` set, when the module handled it.
TALLYMERE_MODULE_API int tallymere_view_handle_message(TallymereView* view, HWND window, UINT message,
                                                       WPARAM wparam, LPARAM lparam, LRESULT* result);
// Called once, on the window's thread, when the next frame has been drawn.
typedef void (*TallymereFrameCallback)(void* user);
TALLYMERE_MODULE_API void tallymere_view_on_next_frame(TallymereView* view, TallymereFrameCallback callback,
                                                       void* user);
// Draws a frame even when the user interface asked for none.
TALLYMERE_MODULE_API void tallymere_view_force_redraw(TallymereView* view);
// Picks up fonts installed or removed while running.
TALLYMERE_MODULE_API void tallymere_engine_reload_fonts(TallymereEngine* engine);
// The registrar through which the named native plug-in serves the module; none, with a message on
// standard error, when the engine is not running.
TALLYMERE_MODULE_API TallymereRegistrar* tallymere_engine_registrar(TallymereEngine* engine,
                                                                    const char* plugin);

// The plug-ins the host brings, by name, and their function tables. Paths and texts are UTF-8.
#define TALLYMERE_FILE_DIALOGS_PLUGIN "file_dialogs"
#define TALLYMERE_URL_OPENER_PLUGIN "url_opener"

typedef struct TallymereFileDialogs {
    // Non-zero with the chosen path in `path` (NUL-terminated); zero when cancelled or when it does not fit.
    // `pattern` is a file-name pattern such as "*.json", or none for any file.
    int (*open)(const char* title, const char* pattern, char* path, size_t capacity);
    int (*save)(const char* title, const char* suggestedName, char* path, size_t capacity);
} TallymereFileDialogs;

typedef struct TallymereUrlOpener {
    // Opens the address in the default browser; non-zero when the shell accepted it.
    int (*open)(const char* url);
} TallymereUrlOpener;

#ifdef __cplusplus
}
#endif
