#pragma once

#include "host/AppModule.h"

#include <optional>
#include <string>

// The application module's C interface, looked up in the library the project names.
struct ModuleLibrary {
    decltype(&tallymere_engine_create) engineCreate;
    decltype(&tallymere_view_create) viewCreate;
    decltype(&tallymere_view_destroy) viewDestroy;
    decltype(&tallymere_view_engine) viewEngine;
    decltype(&tallymere_view_window) viewWindow;
    decltype(&tallymere_view_handle_message) handleMessage;
    decltype(&tallymere_view_on_next_frame) onNextFrame;
    decltype(&tallymere_view_force_redraw) forceRedraw;
    decltype(&tallymere_engine_reload_fonts) reloadFonts;
    decltype(&tallymere_engine_registrar) registrar;

    // Loads `relativePath` from the executable's folder; none, with a message on standard error, when the
    // library or one of its functions is missing. The library stays loaded for the life of the process.
    static std::optional<ModuleLibrary> load(const std::wstring& relativePath);
};
