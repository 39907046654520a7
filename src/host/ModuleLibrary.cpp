#include "host/ModuleLibrary.h"

#include "host/Utf16.h"

#include <cstdio>

namespace {
// The folder of the executable, with its trailing backslash.
std::wstring executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

template <typename Fn> bool resolve(HMODULE library, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    if (!fn) std::fprintf(stderr, "Tallymere: the module has no %s\n", name);
    return fn != nullptr;
}
} // namespace

std::optional<ModuleLibrary> ModuleLibrary::load(const std::wstring& relativePath) {
    const std::wstring path = executableFolder() + relativePath;
    // By its full path; the libraries it imports come from its own folder and the system folder, never from
    // the current folder or PATH.
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr,
                                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) {
        std::fprintf(stderr, "Tallymere: cannot load %s (error %lu)\n", utf8FromUtf16(path.c_str()).c_str(),
                     GetLastError());
        return std::nullopt;
    }
    ModuleLibrary m{};
    const bool complete = resolve(library, "tallymere_engine_create", m.engineCreate) &&
                          resolve(library, "tallymere_view_create", m.viewCreate) &&
                          resolve(library, "tallymere_view_destroy", m.viewDestroy) &&
                          resolve(library, "tallymere_view_engine", m.viewEngine) &&
                          resolve(library, "tallymere_view_window", m.viewWindow) &&
                          resolve(library, "tallymere_view_handle_message", m.handleMessage) &&
                          resolve(library, "tallymere_view_on_next_frame", m.onNextFrame) &&
                          resolve(library, "tallymere_view_force_redraw", m.forceRedraw) &&
                          resolve(library, "tallymere_engine_reload_fonts", m.reloadFonts) &&
                          resolve(library, "tallymere_engine_registrar", m.registrar);
    if (!complete) {
        FreeLibrary(library);
        return std::nullopt;
    }
    return m;
}
