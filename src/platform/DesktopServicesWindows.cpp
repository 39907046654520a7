#include "host/AppModule.h"
#include "platform/DesktopServices.h"
#include "platform/NativePlugins.h"

#include <array>

namespace {
// The host's file-dialog plug-in; it is provided after the module starts, so it is looked up when used.
const TallymereFileDialogs* fileDialogs() {
    return static_cast<const TallymereFileDialogs*>(nativePlugins::find(TALLYMERE_FILE_DIALOGS_PLUGIN));
}

const TallymereUrlOpener* urlOpener() {
    return static_cast<const TallymereUrlOpener*>(nativePlugins::find(TALLYMERE_URL_OPENER_PLUGIN));
}

// Long enough for any path Windows allows.
using PathBuffer = std::array<char, 32768>;
} // namespace

PlatformRegistration fileDialogsRegistration() {
    return {"file dialogs", [](PlatformServices& s) {
                s.openFile = [](const QString& title, const QString& pattern) {
                    PathBuffer path{};
                    const TallymereFileDialogs* dialogs = fileDialogs();
                    if (!dialogs || !dialogs->open(title.toUtf8().constData(), pattern.toUtf8().constData(),
                                                   path.data(), path.size()))
                        return QString();
                    return QString::fromUtf8(path.data());
                };
                s.saveFile = [](const QString& title, const QString& suggestedName) {
                    PathBuffer path{};
                    const TallymereFileDialogs* dialogs = fileDialogs();
                    if (!dialogs ||
                        !dialogs->save(title.toUtf8().constData(), suggestedName.toUtf8().constData(),
                                       path.data(), path.size()))
                        return QString();
                    return QString::fromUtf8(path.data());
                };
            }};
}

PlatformRegistration urlOpenerRegistration() {
    return {"URL opening", [](PlatformServices& s) {
                s.openUrl = [](const QUrl& url) {
                    if (const TallymereUrlOpener* opener = urlOpener())
                        opener->open(url.toString(QUrl::FullyEncoded).toUtf8().constData());
                };
            }};
}
