#pragma once

#include "sandbox/Sandbox.h"
#include "state/DashboardController.h"
#include "store/LocalFiles.h"
#include "support/ControllerServices.h"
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
        if (update)
            sandbox.manifest().set(R"({"version":")" + update->version + R"(","windows_url":")" +
                                   update->windowsUrl + R"(","notes":""})");
        files.writeNow("endpoints.json", sandbox.endpointsJson());
        if (!settingsJson.empty()) files.writeNow("settings.json", settingsJson);
        DashboardServices services = wireServices(testWiring(files));
        await(services.auth->importClientJson(sandbox.clientJson()));
        files.writeNow("token.json", R"({"refresh":")" + sandbox.oauth().issueRefreshToken() + R"("})");
        controller = std::make_unique<DashboardController>(std::move(services));
    }

    // Keeps an App Store Connect key of the sandbox, so the refresh brings its iOS apps too.
    void connectAppStore() {
        files.writeNow("asc.json", sandbox::AppStoreService::ascJson(sandbox.appStore().issueKey()));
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
        releaseClosedClients();
    }
};
