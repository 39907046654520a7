#pragma once

#include "auth/GoogleOAuth.h"
#include "auth/LoopbackReceiver.h"
#include "net/HttpClient.h"
#include "store/CredentialFiles.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

// What the Google authorisation needs from its surroundings.
struct AuthEnvironment {
    QUrl authUrl;
    QUrl tokenUrl;
    std::function<std::unique_ptr<HttpClient>()> newHttp;
    // Opens the consent address in the user's browser; the outcome is not awaited.
    std::function<void(const QUrl&)> openUrl;
    std::function<DateTime()> now;
};

// The Google authorisation: the user's OAuth client file, the browser sign-in and the stored refresh token.
class Auth {
public:
    Auth(CredentialFiles files, AuthEnvironment env) : files_(std::move(files)), env_(std::move(env)) {}
    virtual ~Auth() = default;

    // The client identity of a downloaded client file, or a `FormatError` with the message to show.
    static ClientIdentity parseClientJson(std::string_view text);

    virtual bool hasClient() const;
    virtual bool hasToken() const;
    // Parses the file and keeps its identity in `client.json`; nothing is written on a format error. A valid
    // file cancels a sign-in waiting for the browser: that one was for the old client.
    virtual QCoro::Task<> importClientJson(std::string text);
    // Runs the browser consent flow and keeps the refresh token. A sign-in still waiting for the browser is
    // cancelled first.
    virtual QCoro::Task<std::unique_ptr<HttpClient>> signIn();
    // Ends a sign-in that waits for the browser: its port closes and it throws SignInCancelled.
    virtual void cancelSignIn();
    // An authorised client from the stored refresh token; `SignInRequired` when Google rejects it.
    virtual QCoro::Task<std::unique_ptr<HttpClient>> restore();
    // Deletes the refresh token; the client file stays.
    virtual QCoro::Task<> signOut();
    // Deletes the refresh token and the client file; cancels a sign-in waiting for the browser.
    virtual QCoro::Task<> reset();

private:
    ClientIdentity storedClient() const;
    std::unique_ptr<HttpClient> authorised(std::unique_ptr<HttpClient> http, ClientIdentity client,
                                           GoogleTokens tokens) const;

    CredentialFiles files_;
    AuthEnvironment env_;
    QPointer<LoopbackReceiver> waiting_;
};
