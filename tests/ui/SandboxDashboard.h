#pragma once

#include "auth/Auth.h"
#include "support/ControllerServices.h"
#include "state/DashboardController.h"
#include "store/Endpoints.h"
#include "store/LocalFiles.h"
#include "net/NetworkClient.h"
#include "support/PlainProtection.h"
#include "refresh/Repository.h"
#include "sandbox/Sandbox.h"
#include "support/TaskWait.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// The real controller signed in to the sandbox in a fresh data folder, as `./run demo` starts the app.
struct SandboxDashboard {
    Sandbox sandbox;
    QTemporaryDir dir;
    LocalFiles files{dir.path()};
    std::unique_ptr<DashboardController> controller;

    // `settingsJson` is written as the settings file; `update` is what the update check finds.
    explicit SandboxDashboard(int apps = 12, const std::string& settingsJson = {},
                              std::optional<UpdateInfo> update = std::nullopt)
        : sandbox(Sandbox::Options{.apps = apps, .autoApprove = true}) {
        sandbox.start();
        files.writeNow("endpoints.json", sandbox.endpointsJson());
        if (!settingsJson.empty()) files.writeNow("settings.json", settingsJson);
        const Endpoints endpoints = Endpoints::load(files);
        auto plain = std::make_shared<PlainProtection>();
        auto auth = std::make_shared<Auth>(
            CredentialFiles(files, plain),
            AuthEnvironment{.authUrl = QUrl(QString::fromStdString(endpoints.googleAuth)),
                            .tokenUrl = QUrl(QString::fromStdString(endpoints.googleToken)),
                            .newHttp = [] { return std::make_unique<NetworkClient>(); },
                            .openUrl = [](const QUrl&) {},
                            .now = [] { return DateTime::now(); }});
        await(auth->importClientJson(sandbox.clientJson()));
        files.writeNow("token.json", R"({"refresh":")" + sandbox.oauth().issueRefreshToken() + R"("})");
        auto repository =
            std::make_shared<Repository>(files, plain, RefreshEnvironment{.endpoints = endpoints});
        controller = std::make_unique<DashboardController>(servicesAround(auth, repository, std::move(update)));
    }

    // Signs in with the stored token and waits for the first refresh.
    DashboardController& start() {
        await(controller->start());
        QCoreApplication::processEvents();
        return *controller;
    }

    ~SandboxDashboard() {
        if (controller) await(controller->close());
        // Closed clients let go of their connections before the sandbox waits for them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
