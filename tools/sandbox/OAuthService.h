#pragma once

#include "sandbox/Forward.h"

#include <chrono>
#include <map>
#include <string>

namespace sandbox {

// Google's sign-in: the consent page, the token endpoint, and the access tokens every Google API checks.
class OAuthService {
public:
    OAuthService(Monitor& monitor, bool autoApprove);

    // The Desktop OAuth client the sandbox accepts.
    static std::string clientId();
    static std::string clientSecret();

    // A refresh token the token endpoint accepts, for starting the app already signed in.
    std::string issueRefreshToken();

    // The scopes the APIs ask for.
    static constexpr std::string_view kAdMob = "https://www.googleapis.com/auth/admob.readonly";
    static constexpr std::string_view kPublisher = "https://www.googleapis.com/auth/androidpublisher";
    static constexpr std::string_view kReporting = "https://www.googleapis.com/auth/playdeveloperreporting";
    static constexpr std::string_view kStorage = "https://www.googleapis.com/auth/devstorage.read_only";

    // For API routes: true when the request carries a live access token whose grant holds `scope`;
    // otherwise answers 401, or 403 for a scope not granted, as Google does.
    bool authorised(const httplib::Request& req, httplib::Response& res, std::string_view scope) const;

    // Test hooks that change what sign-in answers from now on.
    void setAutoApprove(bool on);
    void denyNextConsent();
    // Consents from now on grant every scope asked for but this one, as a user who unticks it in Google's
    // granular consent.
    void withholdScope(std::string scope);
    void omitNextRefreshToken();
    void setAccessTokenLifetime(int seconds);
    void expireAllAccessTokens();
    void revokeRefreshToken(const std::string& token);
    void revokeAll();

    void addRoutes(httplib::Server& server);

private:
    using Clock = std::chrono::steady_clock;

    // An authorization request waiting for Allow or Deny on the consent page.
    struct PendingConsent {
        std::string redirectUri;
        std::string scope;
        std::string state;
        bool hasState = false;
        std::string challenge;
    };
    // What an authorization code was issued for, checked again when it is exchanged.
    struct AuthCode {
        std::string redirectUri;
        std::string challenge;
        std::string scope;
        Clock::time_point expires;
    };
    // An access token's grant and end of life.
    struct AccessToken {
        std::string refreshToken;
        std::string scope; // space-separated, as granted
        Clock::time_point expires;
    };

    void authorizePage(const httplib::Request& req, httplib::Response& res);
    void consentDecision(const httplib::Request& req, httplib::Response& res);
    void decide(const PendingConsent& consent, bool allow, httplib::Response& res);
    void token(const httplib::Request& req, httplib::Response& res);
    void exchangeCode(const std::map<std::string, std::string>& form, httplib::Response& res);
    void refresh(const std::map<std::string, std::string>& form, httplib::Response& res);
    std::string issueAccessTokenLocked(const std::string& refreshToken, const std::string& scope);

    Monitor& monitor_;
    bool autoApprove_ = false;
    bool denyNext_ = false;
    std::string withheld_;
    bool omitNextRefresh_ = false;
    int accessLifetime_ = 3599;
    std::map<std::string, PendingConsent> consents_;
    std::map<std::string, AuthCode> codes_;
    std::map<std::string, std::string> refreshTokens_; // token -> granted scope
    std::map<std::string, AccessToken> accessTokens_;
};

} // namespace sandbox
