#include "notify/Alerts.h"
#include "auth/Auth.h"
#include "store/CredentialFiles.h"
#include "state/DashboardController.h"
#include "store/Endpoints.h"
#include "store/LocalFiles.h"
#include "net/NetworkClient.h"
#include "notify/PlatformNotifier.h"
#include "crypto/Protection.h"
#include "refresh/Repository.h"
#include "present/StatusInfo.h"
#include "ui/shell/TallymereApp.h"
#include "notify/UpdateCheck.h"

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
    std::shared_ptr<Protection> protection = platformProtection();

    const Endpoints endpoints = Endpoints::load(files);
    AuthEnvironment authEnv{
        .authUrl = QUrl(QString::fromStdString(endpoints.googleAuth)),
        .tokenUrl = QUrl(QString::fromStdString(endpoints.googleToken)),
        .newHttp = [] { return std::make_unique<NetworkClient>(); },
        .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
        .now = [] { return DateTime::now(); },
    };
    const QUrl manifest(QString::fromStdString(endpoints.productSite + "/tallymere/version.json"));

    DashboardServices services{
        .auth = std::make_shared<Auth>(CredentialFiles(files, protection), std::move(authEnv)),
        .repository =
            std::make_shared<Repository>(files, protection, RefreshEnvironment{.endpoints = endpoints}),
        .notifier = platformNotifier(),
        .newPlainClient = [] { return std::make_unique<NetworkClient>(); },
        .checkForUpdate =
            [manifest](HttpClient& client, std::string version) {
                return checkForUpdate(client, manifest, std::move(version));
            },
        .alerts =
            [](const Snapshot& previous, const Snapshot& next) {
                return diffSnapshots(previous, next, [](AppStatus s) { return statusInfo(s).label; });
            },
        .version = versionText(),
    };
    DashboardController controller(std::move(services));
    TallymereApp window(controller);
    window.show();
    controller.start();
    const int code = app.exec();
    controller.close();
    return code;
}
