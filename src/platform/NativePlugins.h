#pragma once

#include <string>

// The function tables that the Windows host's native plug-ins hand the module, by plug-in name.
namespace nativePlugins {
void provide(const std::string& plugin, const void* functions);
// The plug-in's table, or none when the host has not provided it (yet).
const void* find(const std::string& plugin);
} // namespace nativePlugins
