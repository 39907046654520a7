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

    DashboardController controller(wireServices(Wiring{
        .files = LocalFiles::open(),
        .version = versionText(),
        .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
    }));
    TallymereApp window(controller);
    window.show();
    controller.runInBackground(controller.start());
    const int code = app.exec();
    controller.close();
    return code;
}
