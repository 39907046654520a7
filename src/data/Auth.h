#pragma once

#include "CredentialFiles.h"
#include "HttpClient.h"

#include <QCoro/QCoroTask>
#include <memory>

// The Google authorisation: the user's OAuth client file, the browser sign-in and the stored refresh token.
class Auth {
public:
    explicit Auth(CredentialFiles files) : files_(std::move(files)) {}
    virtual ~Auth() = default;

    virtual bool hasClient() const;
    virtual bool hasToken() const;
    // An authorised client from the stored refresh token; `SignInRequired` when Google rejects it.
    virtual QCoro::Task<std::unique_ptr<HttpClient>> restore();
    // Runs the browser consent flow and keeps the refresh token.
    virtual QCoro::Task<std::unique_ptr<HttpClient>> signIn();
    // Deletes the refresh token; the client file stays.
    virtual QCoro::Task<> signOut();

protected:
    CredentialFiles files_;
};
