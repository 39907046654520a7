#include "platform/NativePlugins.h"

#include <map>

namespace {
// Provided on the window's thread, read on it: no lock needed.
std::map<std::string, const void*>& tables() {
    static std::map<std::string, const void*> provided;
    return provided;
}
} // namespace

void nativePlugins::provide(const std::string& plugin, const void* functions) {
    tables()[plugin] = functions;
}

const void* nativePlugins::find(const std::string& plugin) {
    const auto it = tables().find(plugin);
    return it == tables().end() ? nullptr : it->second;
}
