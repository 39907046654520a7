// The module's C interface for the Windows host, over the embedded engine.
#define TALLYMERE_MODULE_BUILD
#include "embed/EmbeddedEngine.h"
#include "host/AppModule.h"
#include "platform/NativePlugins.h"

#include <cstdio>
#include <map>

struct TallymereEngine {
    std::unique_ptr<EmbeddedEngine> engine;
    // A registrar per plug-in name, each knowing its name.
    struct Registrar {
        TallymereRegistrar base;
        std::string plugin;
    };
    std::map<std::string, std::unique_ptr<Registrar>> registrars;
};

struct TallymereView {
    std::unique_ptr<TallymereEngine> engine;
    std::unique_ptr<EmbeddedView> view;
};

namespace {
void provide(TallymereRegistrar* registrar, const void* functions) {
    nativePlugins::provide(reinterpret_cast<TallymereEngine::Registrar*>(registrar)->plugin, functions);
}
} // namespace

extern "C" {

TallymereEngine* tallymere_engine_create(const TallymereProject* project) {
    std::vector<std::string> arguments(project->argv, project->argv + project->argc);
    std::unique_ptr<EmbeddedEngine> engine = startEmbeddedEngine(arguments);
    if (!engine) return nullptr;
    return new TallymereEngine{std::move(engine), {}};
}

TallymereView* tallymere_view_create(int width, int height, TallymereEngine* engine) {
    std::unique_ptr<TallymereEngine> owned(engine);
    std::unique_ptr<EmbeddedView> view = owned->engine->createView(width, height);
    if (!view) return nullptr;
    return new TallymereView{std::move(owned), std::move(view)};
}

void tallymere_view_destroy(TallymereView* view) {
    delete view;
}

TallymereEngine* tallymere_view_engine(TallymereView* view) {
    return view->engine.get();
}

HWND tallymere_view_window(TallymereView* view) {
    return view->view->window();
}

int tallymere_view_handle_message(TallymereView* view, HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam, LRESULT* result) {
    return view->view->handleMessage(window, message, wparam, lparam, *result) ? 1 : 0;
}

void tallymere_view_on_next_frame(TallymereView* view, TallymereFrameCallback callback, void* user) {
    view->view->onNextFrame([callback, user] { callback(user); });
}

void tallymere_view_force_redraw(TallymereView* view) {
    view->view->forceRedraw();
}

void tallymere_engine_reload_fonts(TallymereEngine* engine) {
    engine->engine->reloadFonts();
}

TallymereRegistrar* tallymere_engine_registrar(TallymereEngine* engine, const char* plugin) {
    if (!engine || !engine->engine) {
        std::fprintf(stderr, "Cannot register the %s plug-in: the engine is not running.\n", plugin);
        return nullptr;
    }
    auto& registrar = engine->registrars[plugin];
    if (!registrar) registrar.reset(new TallymereEngine::Registrar{{provide}, plugin});
    return &registrar->base;
}
}
