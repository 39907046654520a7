#include "core/Errors.h"
#include "integration/SandboxFixture.h"
#include "state/DashboardController.h"
#include "state/DashboardWiring.h"
#include "support/ScopedLang.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrlQuery>
#include <memory>
#include <vector>

TEST(SignIn, FullBrowserFlowKeepsTheRefreshTokenAndAuthorisesRequests) {
    SandboxFixture f;
    f.importClient();
    auto client = await(f.auth->signIn());
    f.browser.finish();
    EXPECT_EQ(f.browser.loopbackStatus, 200);
    EXPECT_NE(f.browser.loopbackBody.find("Giriş tamam · Signed in"), std::string::npos);
    EXPECT_NE(f.browser.loopbackBody.find("You can close this tab and return to Tallymere."),
              std::string::npos);
    EXPECT_TRUE(f.auth->hasToken());
    EXPECT_NE(f.get("token.json").find(R"({"refresh":"1//)"), std::string::npos);
    EXPECT_EQ(listApps(*client, f.sandbox.baseUrl()), 200);
    client->close();
}

TEST(SignIn, OtherLocalConnectionsDoNotTakeTheRedirectsPlace) {
    // Before the browser comes back: a connection that stays idle, one that closes at once, and one that
    // sends headers without end.
    SandboxFixture f;
    std::vector<std::unique_ptr<QTcpSocket>> others;
    AuthEnvironment env = f.env();
    env.openUrl = [&](const QUrl& consent) {
        const QUrl redirect(QUrlQuery(consent).queryItemValue("redirect_uri", QUrl::FullyDecoded));
        for (int kind = 0; kind < 3; ++kind) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(redirect.port()));
            socket->waitForConnected(1000);
            if (kind == 1) socket->abort();
            if (kind == 2) socket->write("GET /?state=x HTTP/1.1\r\n" + QByteArray(70'000, 'h'));
            others.push_back(std::move(socket));
        }
        f.browser.open(consent);
    };
    Auth auth(CredentialFiles(f.files, std::make_shared<PlainProtection>()), std::move(env));
    await(auth.importClientJson(f.sandbox.clientJson()));
    auto client = await(auth.signIn());
    f.browser.finish();
    EXPECT_EQ(f.browser.loopbackStatus, 200);
    EXPECT_TRUE(auth.hasToken());
    client->close();
}

TEST(SignIn, AnAbandonedSignInIsCancelledAndItsPortClosed) {
    const struct {
        const char* name;
        std::function<void(SandboxFixture&, Auth&)> abandon;
    } cases[] = {
        {"reset", [](SandboxFixture&, Auth& auth) { await(auth.reset()); }},
        {"another client file",
         [](SandboxFixture& f, Auth& auth) { await(auth.importClientJson(f.sandbox.clientJson())); }},
        {"a new sign-in",
         [](SandboxFixture& f, Auth& auth) {
             f.browser.autoOpen = true;
             auto again = auth.signIn();
             auto client = await(std::move(again));
             f.browser.finish();
             client->close();
         }},
    };
    for (const auto& c : cases) {
        SandboxFixture f;
        std::vector<quint16> ports;
        AuthEnvironment env = f.env();
        env.openUrl = [&](const QUrl& consent) {
            ports.push_back(static_cast<quint16>(
                QUrl(QUrlQuery(consent).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port()));
            f.browser.open(consent);
        };
        f.browser.autoOpen = false;
        Auth auth(CredentialFiles(f.files, std::make_shared<PlainProtection>()), std::move(env));
        await(auth.importClientJson(f.sandbox.clientJson()));
        auto first = auth.signIn();
        ASSERT_EQ(ports.size(), 1u) << c.name;
        c.abandon(f, auth);
        EXPECT_THROW(await(std::move(first)), SignInCancelled) << c.name;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, ports[0]);
        EXPECT_FALSE(probe.waitForConnected(1000)) << c.name << ": the abandoned port still listens";
    }
}

TEST(SignIn, AResetWhileWaitingForTheBrowserLeavesTheClientPage) {
    SandboxFixture f;
    f.importClient();
    f.browser.autoOpen = false;
    DashboardController c(wireServices(f.wiring()));
    await(c.start());
    ASSERT_EQ(c.state().phase, Phase::needsSignIn);
    auto signingIn = c.signIn();
    ASSERT_EQ(c.state().phase, Phase::signingIn);
    await(c.resetClient());
    await(std::move(signingIn));
    EXPECT_EQ(c.state().phase, Phase::needsClient);
    EXPECT_FALSE(c.state().message) << *c.state().message;

    // Cancelling from the waiting page returns to its button.
    f.importClient();
    await(c.importClient(f.sandbox.clientJson()));
    auto again = c.signIn();
    c.cancelSignIn();
    await(std::move(again));
    EXPECT_EQ(c.state().phase, Phase::needsSignIn);
    EXPECT_FALSE(c.state().message);
    await(c.close());
}

TEST(SignIn, RefusedFlowsLeaveNoToken) {
    struct Case {
        const char* name;
        std::function<void(SandboxFixture&)> arrange;
        std::string expected;
    };
    const Case cases[] = {
        {"consent denied", [](SandboxFixture& f) { f.sandbox.oauth().denyNextConsent(); }, "access_denied"},
        {"wrong state",
         [](SandboxFixture& f) {
             f.browser.tamper = [](std::string s) { return s.replace(s.find("state="), 6, "state=forged"); };
         },
         "different state"},
        {"no code",
         [](SandboxFixture& f) {
             f.browser.tamper = [](std::string s) { return s.replace(s.find("code="), 5, "cod="); };
         },
         "no authorization code"},
    };
    for (const auto& c : cases) {
        SandboxFixture f;
        f.importClient();
        c.arrange(f);
        try {
            await(f.auth->signIn());
            ADD_FAILURE() << c.name << ": signed in";
        } catch (const AppError& e) {
            EXPECT_NE(e.text().find(c.expected), std::string::npos) << c.name << ": " << e.text();
        }
        f.browser.finish();
        EXPECT_EQ(f.browser.loopbackStatus, 500) << c.name;
        EXPECT_EQ(f.browser.loopbackBody, "") << c.name;
        EXPECT_FALSE(f.auth->hasToken()) << c.name;
    }
}

TEST(SignIn, NoRefreshTokenAsksToSignInAgain) {
    const ScopedLang lang(AppLang::en);
    SandboxFixture f;
    f.importClient();
    f.sandbox.oauth().omitNextRefreshToken();
    try {
        await(f.auth->signIn());
        ADD_FAILURE() << "signed in";
    } catch (const SignInRequired& e) {
        EXPECT_EQ(e.text(), "Google returned no refresh token.");
    }
    EXPECT_FALSE(f.auth->hasToken());
}

TEST(Restore, AcceptedRejectedAndOffline) {
    const ScopedLang lang(AppLang::en);
    {
        SandboxFixture f;
        f.importClient();
        f.storeRefreshToken();
        auto client = await(f.auth->restore());
        EXPECT_EQ(listApps(*client, f.sandbox.baseUrl()), 200);
        EXPECT_EQ(f.sandbox.requests().count("/token"), 1);
    }
    {
        SandboxFixture f;
        f.importClient();
        f.storeRefreshToken();
        f.sandbox.oauth().revokeAll();
        try {
            await(f.auth->restore());
            ADD_FAILURE() << "restored a revoked token";
        } catch (const SignInRequired& e) {
            EXPECT_EQ(e.text(), "Your session expired, please sign in again. (invalid_grant: Token has been "
                                "expired or revoked. Status code: 400)");
        }
        EXPECT_FALSE(f.auth->hasToken());
        EXPECT_TRUE(f.auth->hasClient());
    }
    {
        SandboxFixture f;
        f.importClient();
        f.storeRefreshToken();
        f.sandbox.stop();
        EXPECT_THROW(await(f.auth->restore()), TransportError);
        EXPECT_TRUE(f.auth->hasToken());
    }
    {
        SandboxFixture f;
        f.importClient();
        f.storeRefreshToken();
        f.sandbox.faults().add({.pathPrefix = "/token", .status = 503, .times = 1});
        EXPECT_THROW(await(f.auth->restore()), OAuthError);
        EXPECT_TRUE(f.auth->hasToken()); // a failing server has not refused the token
    }
}

TEST(Restore, OnlyARefusalSignsOut) {
    const ScopedLang lang(AppLang::en);
    const struct {
        const char* name;
        sandbox::Fault fault;
        bool signedOut;
    } cases[] = {
        {"busy", {.pathPrefix = "/token", .status = 429}, false},
        {"failing", {.pathPrefix = "/token", .status = 502}, false},
        {"not JSON", {.pathPrefix = "/token", .malformed = true}, false},
        {"no access token",
         {.pathPrefix = "/token", .status = 200, .body = R"({"token_type":"Bearer"})"},
         false},
        {"dropped", {.pathPrefix = "/token", .drop = true}, false},
        {"client refused",
         {.pathPrefix = "/token", .status = 401, .body = R"({"error":"invalid_client"})"},
         true},
    };
    for (const auto& c : cases) {
        SandboxFixture f;
        f.importClient();
        f.storeRefreshToken();
        f.sandbox.faults().add(c.fault);
        if (c.signedOut) {
            EXPECT_THROW(await(f.auth->restore()), SignInRequired) << c.name;
        } else {
            EXPECT_ANY_THROW(await(f.auth->restore())) << c.name;
        }
        EXPECT_EQ(f.auth->hasToken(), !c.signedOut) << c.name;
        // The next start, with the server well again, goes on with the same token.
        if (!c.signedOut) {
            EXPECT_NO_THROW(await(f.auth->restore())) << c.name;
        }
    }
}

TEST(Restore, ExpiredAccessTokenIsRenewedInTheMiddleOfASession) {
    SandboxFixture f;
    f.importClient();
    f.storeRefreshToken();
    auto client = await(f.auth->restore());
    EXPECT_EQ(listApps(*client, f.sandbox.baseUrl()), 200);
    EXPECT_EQ(listApps(*client, f.sandbox.baseUrl()), 200);
    EXPECT_EQ(f.sandbox.requests().count("/token"), 1);

    f.sandbox.oauth().expireAllAccessTokens();
    f.clockShift = 3600LL * 1'000'000;
    EXPECT_EQ(listApps(*client, f.sandbox.baseUrl()), 200);
    EXPECT_EQ(f.sandbox.requests().count("/token"), 2);
    EXPECT_EQ(listApps(*client, f.sandbox.baseUrl()), 200);
    EXPECT_EQ(f.sandbox.requests().count("/token"), 2);
}

TEST(ClientImport, StoresOnlyTheIdentity) {
    SandboxFixture f;
    f.importClient();
    EXPECT_EQ(f.get("client.json"), R"({"id":")" + sandbox::OAuthService::clientId() + R"(","secret":")" +
                                        sandbox::OAuthService::clientSecret() + R"("})");
    EXPECT_THROW(await(f.auth->importClientJson(R"({"web":{}})")), FormatError);
    EXPECT_TRUE(f.get("client.json").find(sandbox::OAuthService::clientId()) != std::string::npos);
    await(f.auth->reset());
    EXPECT_FALSE(f.auth->hasClient());
}
