#pragma once

#include "core/DateTime.h"
#include "core/Errors.h"
#include "net/HttpClient.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string>

// The scopes the app asks for, in order.
extern const char* const kGoogleScopes[4];
std::string googleScopeList();

// The user's OAuth client identity.
struct ClientIdentity {
    std::string id;
    std::optional<std::string> secret;
};

// What the token endpoint grants.
struct GoogleTokens {
    std::string accessToken;
    DateTime expiry;
    std::optional<std::string> refreshToken;
};

// The token endpoint refused: its error text, followed by the status code.
class OAuthError : public HttpStatusError {
public:
    OAuthError(std::string text, int status)
        : HttpStatusError(FailureKind::signIn, status, std::move(text)) {}
};

// Google's token endpoint for installed applications.
namespace GoogleOAuth {
// `now` is the moment the request is sent, from which the access token's expiry is counted.
QCoro::Task<GoogleTokens> exchangeCode(HttpClient& http, QUrl tokenUrl, ClientIdentity client,
                                       std::string code, std::string verifier, std::string redirectUri,
                                       DateTime now);
QCoro::Task<GoogleTokens> refresh(HttpClient& http, QUrl tokenUrl, ClientIdentity client,
                                  std::string refreshToken, DateTime now);
} // namespace GoogleOAuth
