#include "Auth.h"
#include "CredentialFiles.h"
#include "DashboardCubit.h"
#include "LocalFiles.h"
#include "NetworkClient.h"
#include "Protection.h"
#include "Repository.h"
#include "TallymereApp.h"

#include <QApplication>

namespace {
// Notifications join when the desktop notifier lands; until then alerts are not shown.
class QuietNotifier : public SystemNotifier {
public:
    QCoro::Task<> init() override { co_return; }
    QCoro::Task<> show(std::vector<Alert>) override { co_return; }
};

QCoro::Task<std::optional<UpdateInfo>> noUpdateCheck(HttpClient&, std::string) {
    co_return std::nullopt;
}

// The product version of the build, up to a `+`.
std::string versionText() {
    std::string v = TALLYMERE_VERSION;
    return v.substr(0, v.find('+'));
}
} // namespace

extern "C" __attribute__((visibility("default"))) int tallymere_main(int argc, char** argv) {
    QApplication::setOrganizationName(QStringLiteral("Tallymere"));
    QApplication::setApplicationName(QStringLiteral("Tallymere"));
    QApplication::setApplicationVersion(QString::fromStdString(versionText()));
    QApplication app(argc, argv);

    LocalFiles files = LocalFiles::open();
    std::shared_ptr<Protection> protection = platformProtection();

    DashboardServices services{
        .auth = std::make_shared<Auth>(CredentialFiles(files, protection)),
        .repository = std::make_shared<Repository>(files, protection),
        .notifier = std::make_shared<QuietNotifier>(),
        .newPlainClient = [] { return std::make_unique<NetworkClient>(); },
        .checkForUpdate = noUpdateCheck,
        .alerts = [](const Snapshot&, const Snapshot&) { return std::vector<Alert>{}; },
        .version = versionText(),
    };
    DashboardCubit cubit(std::move(services));
    TallymereApp window(cubit);
    window.show();
    cubit.start();
    const int code = app.exec();
    cubit.close();
    return code;
}
