#pragma once

#include "auth/Auth.h"
#include "net/NetworkClient.h"
#include "sandbox/Sandbox.h"
#include "support/ControllerServices.h"
#include "support/PlainProtection.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <atomic>
#include <httplib.h>
#include <thread>

// Plays the user's browser: follows the consent address, then the redirect to the app's loopback address.
struct Browser {
    std::thread thread;
    std::atomic<bool> done{true}; // nothing to wait for until the browser is opened
    std::atomic<int> loopbackStatus{0};
    std::string loopbackBody;
    // Changes the redirect address before it is followed, to act as a forged or stray request.
    std::function<std::string(std::string)> tamper = [](std::string s) { return s; };
    // False for a user who never comes back from the consent page.
    bool autoOpen = true;

    void open(const QUrl& consent) {
        if (!autoOpen) return;
        if (thread.joinable()) thread.join(); // the previous sign-in's visit
        done = false;
        const std::string host = consent.host().toStdString();
        const int port = consent.port();
        const std::string target = consent.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString();
        thread = std::thread([this, host, port, target] {
            struct Finish {
                std::atomic<bool>& done;
                ~Finish() { done = true; }
            } finish{done};
            httplib::Client google(host, port);
            auto consentAnswer = google.Get(target);
            if (!consentAnswer || consentAnswer->status != 302) return;
            const QUrl back(QString::fromStdString(tamper(consentAnswer->get_header_value("Location"))));
            httplib::Client app(back.host().toStdString(), back.port());
            auto answer = app.Get(back.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
            if (!answer) return;
            loopbackBody = answer->body;
            loopbackStatus = answer->status;
        });
    }
    // Waits for the browser while the app's event loop keeps serving its side.
    void finish() {
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (thread.joinable()) thread.join();
    }
    ~Browser() { finish(); }
};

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
