#include "state/DashboardWiring.h"

#include "auth/Auth.h"
#include "crypto/Protection.h"
#include "net/NetworkClient.h"
#include "notify/Alerts.h"
#include "notify/PlatformNotifier.h"
#include "notify/UpdateCheck.h"
#include "refresh/Repository.h"
#include "store/CredentialFiles.h"
#include "store/Endpoints.h"

namespace {
std::unique_ptr<HttpClient> newPlainClient() {
    return std::make_unique<NetworkClient>();
}
} // namespace

DashboardServices wireServices(Wiring wiring) {
    std::shared_ptr<Protection> protection =
        wiring.protection ? std::move(wiring.protection) : platformProtection();
    const Endpoints endpoints = Endpoints::load(wiring.files);
    AuthEnvironment authEnv{
        .authUrl = QUrl(QString::fromStdString(endpoints.googleAuth)),
        .tokenUrl = QUrl(QString::fromStdString(endpoints.googleToken)),
        .newHttp = newPlainClient,
        .openUrl = std::move(wiring.openUrl),
        .now = wiring.now,
    };
    RefreshEnvironment refreshEnv{
        .endpoints = endpoints,
        .now = wiring.now,
        .wait = std::move(wiring.wait),
        .newPlainClient = newPlainClient,
    };
    const QUrl manifest(QString::fromStdString(endpoints.productSite + "/tallymere/version.json"));
    return DashboardServices{
        .auth = std::make_shared<Auth>(CredentialFiles(wiring.files, protection), std::move(authEnv)),
        .repository = std::make_shared<Repository>(wiring.files, protection, std::move(refreshEnv)),
        .notifier = wiring.notifier ? std::move(wiring.notifier) : platformNotifier(),
        .newPlainClient = newPlainClient,
        .checkForUpdate =
            [manifest](HttpClient& client, std::string version) {
                return checkForUpdate(client, manifest, std::move(version));
            },
        .alerts = diffSnapshots,
        .version = std::move(wiring.version),
        .endpoints = endpoints,
    };
}
