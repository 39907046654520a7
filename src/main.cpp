#include "net/SingleInstance.h"
#include "state/DashboardWiring.h"
#include "ui/shell/TallymereApp.h"

#include <QApplication>
#include <QDesktopServices>

namespace {
// The product version of the build, up to a `+`.
std::string versionText() {
    std::string v = TALLYMERE_VERSION;
    return v.substr(0, v.find('+'));
}
} // namespace

extern "C" Q_DECL_EXPORT int tallymere_main(int argc, char** argv) {
    QApplication::setOrganizationName(QStringLiteral("Tallymere"));
    QApplication::setApplicationName(QStringLiteral("Tallymere"));
    QApplication::setApplicationVersion(QString::fromStdString(versionText()));
    QApplication app(argc, argv);

    LocalFiles files = LocalFiles::open();
    // A second copy would tear or reset the first one's files: it brings the first forward instead.
    SingleInstance instance(files.dir());
    if (!instance.claim()) return 0;

    DashboardController controller(wireServices(Wiring{
        .files = files,
        .version = versionText(),
        .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
    }));
    TallymereApp window(controller);
    QObject::connect(&instance, &SingleInstance::activated, &window, [&window] {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.show();
    controller.runInBackground(controller.start());
    const int code = app.exec();
    controller.close();
    return code;
}
