#pragma once

#include "auth/Auth.h"
#include "net/NetworkClient.h"
#include "sandbox/Sandbox.h"
#include "support/Browser.h"
#include "support/ControllerServices.h"
#include "support/PlainProtection.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

// The sandbox on loopback with a data directory and an `Auth` pointed at it.
struct SandboxFixture : TempFiles {
    Sandbox sandbox{Sandbox::Options{.autoApprove = true}};
    Browser browser;
    std::int64_t clockShift = 0; // microseconds added to the real clock
    std::unique_ptr<Auth> auth;

    SandboxFixture() {
        EXPECT_TRUE(sandbox.start());
        auth = std::make_unique<Auth>(CredentialFiles(files, std::make_shared<PlainProtection>()), env());
    }

    AuthEnvironment env() {
        return {
            .authUrl = QUrl(QString::fromStdString(sandbox.baseUrl() + "/o/oauth2/v2/auth")),
            .tokenUrl = QUrl(QString::fromStdString(sandbox.baseUrl() + "/token")),
            .newHttp = [] { return std::make_unique<NetworkClient>(); },
            .openUrl = [this](const QUrl& url) { browser.open(url); },
            .now = [this] { return DateTime::now().addMicros(clockShift); },
        };
    }

    // The app's own wiring on this data folder, pointed at the sandbox, with this fixture's browser and
    // clock.
    Wiring wiring() {
        put("endpoints.json", sandbox.endpointsJson());
        Wiring w = testWiring(files, [this](const QUrl& url) { browser.open(url); });
        w.now = [this] { return DateTime::now().addMicros(clockShift); };
        return w;
    }

    // Closed clients let go of their connections before the sandbox waits for them.
    ~SandboxFixture() { releaseClosedClients(); }

    void importClient() { await(auth->importClientJson(sandbox.clientJson())); }
    void storeRefreshToken() {
        put("token.json", R"({"refresh":")" + sandbox.oauth().issueRefreshToken() + R"("})");
    }
};

// Lists the sandbox's Play apps through an authorised client; the answer's status.
inline int listApps(HttpClient& client, const std::string& base) {
    HttpRequest r;
    r.url = QUrl(QString::fromStdString(base + "/v1beta1/apps:search"));
    return await(client.send(r)).status;
}
