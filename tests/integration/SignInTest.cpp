/*
 * Takes signing in, restoring a session and importing a client through the real loopback flow,
 * with the sandbox as the authorisation server and a scripted browser. `signIn()` opens the
 * consent address and then waits on a local port for the redirect; tests finish, tamper with, hold
 * back or abandon that step. Afterwards they look at which exception came out, whether the port
 * still listens and whether a token is left on disk. The restore tests draw the line between a
 * server that refuses the token, which signs the user out, and one that merely fails, which must
 * not.
 */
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
    // Lets the browser take in the loopback answer first; the status and the page are read from it
    // below.
    f.browser.finish();
    EXPECT_EQ(f.browser.loopbackStatus, 200);
    EXPECT_NE(f.browser.loopbackBody.find("Giriş tamam · Signed in"), std::string::npos);
    EXPECT_NE(f.browser.loopbackBody.find("You can close this tab and return to Tallymere."),
              std::string::npos);
    EXPECT_TRUE(f.auth->hasToken());
    // Checks the start of the file only, since the rest of the token differs from run to run.
    EXPECT_NE(f.get("token.json").find(R"({"refresh":"1//)"), std::string::npos);
    EXPECT_EQ(listApps(*client, f.sandbox.baseUrl()), 200);
    client->close();
}

namespace {
// An Auth on the fixture's files whose browser is opened by the test, with the consent address it was given.
struct HeldBrowser {
    QUrl consent;
    std::unique_ptr<Auth> auth;

    explicit HeldBrowser(SandboxFixture& f) {
        AuthEnvironment env = f.env();
        env.openUrl = [this](const QUrl& url) { consent = url; };
        auth = std::make_unique<Auth>(CredentialFiles(f.files, std::make_shared<PlainProtection>()),
                                      std::move(env));
        await(auth->importClientJson(f.sandbox.clientJson()));
    }
    // The consent address carries the redirect address percent-encoded as a parameter, so it is
    // decoded before being parsed as an address of its own.
    QUrl redirect() const {
        return QUrl(QUrlQuery(consent).queryItemValue("redirect_uri", QUrl::FullyDecoded));
    }
    QString state() const { return QUrlQuery(consent).queryItemValue("state", QUrl::FullyDecoded); }
};
} // namespace

TEST(SignIn, TheRedirectGoesToTheIPv4LoopbackLiteralAndOnlyThereIsListenedTo) {
    // "localhost" may reach ::1 first, where another local user can hold the same port number.
    SandboxFixture f;
    HeldBrowser held(f);
    auto signingIn = held.auth->signIn();
    const QUrl redirect = held.redirect();
    // The port is chosen per sign-in, so it is taken off before comparing. What remains must be
    // the literal address, not a host name.
    EXPECT_EQ(redirect.toString(QUrl::RemovePort).toStdString(), "http://127.0.0.1");
    QTcpSocket v6;
    v6.connectToHost(QHostAddress::LocalHostIPv6, static_cast<quint16>(redirect.port()));
    EXPECT_FALSE(v6.waitForConnected(1000)) << "the sign-in also listens on ::1";
    // Nobody will answer this redirect, so without cancelling, the `await` below would have
    // nothing to end it.
    held.auth->cancelSignIn();
    EXPECT_THROW(await(std::move(signingIn)), SignInCancelled);
}

TEST(SignIn, OnlyTheRedirectWithItsStateEndsTheWait) {
    SandboxFixture f;
    HeldBrowser held(f);
    auto signingIn = held.auth->signIn();
    const quint16 port = static_cast<quint16>(held.redirect().port());
    const QByteArray state = held.state().toUtf8();
    // Other local programs, before the browser comes back: complete requests that are not the redirect...
    const QByteArray strays[] = {
        "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        "GET /?state=forged&code=c HTTP/1.1\r\n\r\n",
        "GET /?code=c HTTP/1.1\r\n\r\n",
        "GET /callback?state=" + state + "&code=c HTTP/1.1\r\n\r\n",
        "POST /favicon.ico HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
    };
    // ...and connections that stay idle, close at once, or send headers without end.
    const QByteArray silent[] = {"", "", "GET /?state=x HTTP/1.1\r\n" + QByteArray(70'000, 'h')};
    // Order matters: the three silent sockets come first, so the answer to stray `i` is read from
    // socket `3 + i`.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    const auto connectAndSend = [&](const QByteArray& data) {
        auto& socket = sockets.emplace_back(std::make_unique<QTcpSocket>());
        socket->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket->waitForConnected(1000));
        socket->write(data);
    };
    for (const QByteArray& data : silent)
        connectAndSend(data);
    // The second silent connection closes at once, while the first stays open and idle for the
    // rest of the test.
    sockets[1]->abort();
    for (const QByteArray& data : strays)
        connectAndSend(data);
    std::vector<QByteArray> answers(std::size(strays));
    // An answer may arrive in pieces, so each round appends what has come in. A stray is done when
    // the server has closed its connection, which must happen even with the idle and endless
    // connections still open.
    const bool allAnswered = waitUntil([&] {
        bool all = true;
        for (size_t i = 0; i < answers.size(); ++i) {
            QTcpSocket& socket = *sockets[std::size(silent) + i];
            answers[i] += socket.readAll();
            all = all && socket.state() == QAbstractSocket::UnconnectedState;
        }
        return all;
    });
    EXPECT_TRUE(allAnswered);
    // Each stray fails the test for the redirect in its own way: wrong path without a state,
    // forged state, no state, right state on the wrong path, or another method.
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_TRUE(answers[i].startsWith("HTTP/1.1 400 "))
            << strays[i].constData() << answers[i].constData();

    f.browser.open(held.consent);
    f.browser.finish();
    EXPECT_EQ(f.browser.loopbackStatus, 200);
    // The sign-in is over once the browser has its answer; a refused redirect must not hang the test.
    if (!signingIn.isReady()) held.auth->cancelSignIn();
    auto client = await(std::move(signingIn));
    EXPECT_TRUE(held.auth->hasToken());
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
             // Opening is switched on for this case alone, so the second sign-in can finish while
             // the first stays unanswered.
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
            // Notes the port of each sign-in. In the last case a second one is added, and
            // `ports[0]` still names the abandoned one.
            ports.push_back(static_cast<quint16>(
                QUrl(QUrlQuery(consent).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port()));
            f.browser.open(consent);
        };
        f.browser.autoOpen = false;
        // Declared after `ports` and `f`, which its callbacks refer to, so it is destroyed before
        // them.
        Auth auth(CredentialFiles(f.files, std::make_shared<PlainProtection>()), std::move(env));
        await(auth.importClientJson(f.sandbox.clientJson()));
        auto first = auth.signIn();
        ASSERT_EQ(ports.size(), 1u) << c.name;
        c.abandon(f, auth);
        // The abandoned task must end with its own exception; left pending, it would keep its
        // caller waiting forever.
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
    // Must return without throwing: the controller turns the cancellation into a phase, which is
    // checked next.
    await(std::move(signingIn));
    EXPECT_EQ(c.state().phase, Phase::needsClient);
    // The message is dereferenced only when the expectation fails, so it holds a value then.
    EXPECT_FALSE(c.state().message) << *c.state().message;

    // Cancelling from the waiting page returns to its button.
    f.importClient();
    await(c.importClient(f.sandbox.clientJson()));
    auto again = c.signIn();
    c.cancelSignIn();
    await(std::move(again));
    // The client identity is still stored, so cancelling leads back to signing in, whereas the
    // reset above led to the client page.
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
        {"no code",
         [](SandboxFixture& f) {
             // Renames the parameter and leaves the rest alone: "code=abc" becomes "cod=abc". The
             // state still matches, so the redirect is accepted as the awaited one and then fails
             // for its missing code.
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
            // Reached only if `signIn()` returned. It records a failure and doesn't throw, so the
            // handler below can't swallow it.
            ADD_FAILURE() << c.name << ": signed in";
        } catch (const AppError& e) {
            EXPECT_NE(e.text().find(c.expected), std::string::npos) << c.name << ": " << e.text();
        }
        f.browser.finish();
        // The browser has to be told of the failure too, instead of being left on a page that
        // reports success.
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
    // A sign-in that can't be restored later must not count as one, so nothing may be stored.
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
        // One exchange at the token endpoint serves the restore and the request after it.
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
        // A revoked token is deleted, but the client identity stays, so the user signs in again
        // without importing the file anew.
        EXPECT_FALSE(f.auth->hasToken());
        EXPECT_TRUE(f.auth->hasClient());
    }
    {
        SandboxFixture f;
        f.importClient();
        f.storeRefreshToken();
        // Stopped after the token was stored, so `restore()` finds nobody listening. Being offline
        // says nothing about the token, which therefore stays.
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
            // The type differs with the kind of failure, so any exception will do; what matters is
            // the token left behind.
            EXPECT_ANY_THROW(await(f.auth->restore())) << c.name;
        }
        EXPECT_EQ(f.auth->hasToken(), !c.signedOut) << c.name;
        // The next start, with the server well again, goes on with the same token.
        if (!c.signedOut) {
            // Works because the failed attempt has used up the fault.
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
    // Two requests and still one exchange: the access token is reused while it is valid.
    EXPECT_EQ(f.sandbox.requests().count("/token"), 1);

    f.sandbox.oauth().expireAllAccessTokens();
    // One hour in microseconds, 3'600'000'000, which doesn't fit a 32-bit int, hence the `LL`. The
    // client reads its time through the fixture's clock, so it sees the jump; the line above makes
    // the server drop the old token as well.
    f.clockShift = 3600LL * 1'000'000;
    EXPECT_EQ(listApps(*client, f.sandbox.baseUrl()), 200);
    EXPECT_EQ(f.sandbox.requests().count("/token"), 2);
    EXPECT_EQ(listApps(*client, f.sandbox.baseUrl()), 200);
    // The renewed token is kept for later requests; renewing per request would make this 3.
    EXPECT_EQ(f.sandbox.requests().count("/token"), 2);
}

TEST(ClientImport, StoresOnlyTheIdentity) {
    SandboxFixture f;
    f.importClient();
    EXPECT_EQ(f.get("client.json"), R"({"id":")" + sandbox::OAuthService::clientId() + R"(","secret":")" +
                                        sandbox::OAuthService::clientSecret() + R"("})");
    // Valid JSON, but not a client this app can use. The import has to fail before it writes, so
    // the identity stored earlier is still there on the next line.
    EXPECT_THROW(await(f.auth->importClientJson(R"({"web":{}})")), FormatError);
    EXPECT_TRUE(f.get("client.json").find(sandbox::OAuthService::clientId()) != std::string::npos);
    await(f.auth->reset());
    EXPECT_FALSE(f.auth->hasClient());
}
