#include "platform/TextScale.h"

// Before Qt's, whose `signals` GIO's headers use as a name.
#include <gio/gio.h>

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>

namespace {
// Beyond these the setting is not one a person chose.
constexpr double kLeast = 0.5, kMost = 3;

// Qt's choice of platform, made the same way before it makes it: on X11 (XWayland too) the desktop hands Qt
// its text scale as the screen's dots per inch, which Qt scales the interface by; on Wayland it does not.
bool qtWillUseWayland() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) return chosen.startsWith("wayland");
    if (qgetenv("XDG_SESSION_TYPE") != "wayland" || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !plugins.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}
} // namespace

double gnomeTextScale() {
    // Asked only when the schema is installed: GSettings aborts the program over a missing one.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return 1;
    const std::unique_ptr<GSettingsSchema, decltype(&g_settings_schema_unref)> schema(
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE),
        g_settings_schema_unref);
    if (!schema || !g_settings_schema_has_key(schema.get(), "text-scaling-factor")) return 1;
    const std::unique_ptr<GSettings, decltype(&g_object_unref)> settings(
        g_settings_new_full(schema.get(), nullptr, nullptr), g_object_unref);
    const double f = g_settings_get_double(settings.get(), "text-scaling-factor");
    return f >= kLeast && f <= kMost ? f : 1;
}

double desktopTextScale() {
    return qtWillUseWayland() ? gnomeTextScale() : 1;
}
