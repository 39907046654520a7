/*
 * Plays the server side of Google's OAuth 2.0 authorization code flow with PKCE. authorizePage
 * checks the request and either parks it until consentDecision gets the user's answer or approves
 * it at once; both end in decide, which redirects back with a code or an error. token checks the
 * client, then exchangeCode or refresh issues the bearer tokens that authorised accepts on API
 * requests. The consents, codes, tokens and test switches share the monitor's mutex, which is not
 * recursive, so it must be released before calling a method that locks it again.
 */
#include "sandbox/OAuthService.h"

#include "sandbox/Monitor.h"
#include "sandbox/Wire.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

namespace sandbox {

namespace {

constexpr const char* kJson = "application/json; charset=UTF-8";
constexpr const char* kHtml = "text/html; charset=UTF-8";

// An authorization request must ask for all of these, and issueRefreshToken grants exactly this
// set.
constexpr std::array<std::string_view, 4> kRequiredScopes = {
    OAuthService::kAdMob,
    OAuthService::kPublisher,
    OAuthService::kReporting,
    OAuthService::kStorage,
};

// Authorization codes live about as long as Google's.
constexpr auto kCodeLifetime = std::chrono::minutes(10);

std::string allScopes() {
    std::string out;
    for (auto scope : kRequiredScopes)
        out += (out.empty() ? "" : " ") + std::string(scope);
    return out;
}

// Extraction skips runs of whitespace, so repeated spaces add no empty scopes and an empty text
// gives an empty list.
std::vector<std::string> splitScopes(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string scope; in >> scope;)
        out.push_back(scope);
    return out;
}

// Google accepts any port on the loopback hosts for Desktop clients, with or without a path.
bool isLoopbackRedirect(std::string_view uri) {
    for (std::string_view host : {"http://localhost:", "http://127.0.0.1:"}) {
        if (uri.substr(0, host.size()) != host) continue;
        std::string_view rest = uri.substr(host.size());
        const auto slash = rest.find('/');
        const std::string_view portText = rest.substr(0, slash);
        int port = 0;
        auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // from_chars stops at the first character that is not a digit, so the end test is what
        // refuses "80x". An empty port is reported as an error.
        if (error != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
            return false;
        // The address may not hold a query or fragment, because decide appends its own "?" and
        // parameters to it.
        return rest.find_first_of("?#") == std::string_view::npos;
    }
    return false;
}

// The title is escaped here but the body goes in as it is, so callers must escape any request text
// they put into it.
std::string page(std::string_view title, const std::string& body) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title) +
           "</title><style>"
           "body{margin:0;background:#1f1f1f;color:#e3e3e3;font:15px/1.5 system-ui,sans-serif;"
           "display:flex;justify-content:center;padding-top:12vh}"
           ".card{background:#2b2b2b;border:1px solid #444;border-radius:12px;padding:32px;max-width:480px}"
           "h1{font-size:22px;font-weight:500;margin:0 0 16px}code{color:#a8c7fa;word-break:break-all}"
           ".muted{color:#9aa0a6}.row{display:flex;gap:12px;justify-content:flex-end;margin-top:24px}"
           "button{font:inherit;border-radius:20px;padding:8px 24px;cursor:pointer;border:1px solid #8e918f;"
           "background:none;color:#a8c7fa}button.primary{background:#a8c7fa;color:#062e6f;border-color:#"
           "a8c7fa}"
           "</style></head><body><div class=\"card\">" +
           body + "</div></body></html>";
}

// Google shows a page rather than redirecting when the request itself cannot be trusted.
void errorPage(httplib::Response& res, std::string_view error, std::string_view message) {
    res.status = 400;
    res.set_content(
        page("Access blocked", "<h1>Access blocked: Authorization Error</h1><p>" + htmlEscape(message) +
                                   "</p><p class=\"muted\">Error 400: " + htmlEscape(error) + "</p>"),
        kHtml);
}

// The form carries only the consent id. The redirect address, scopes and challenge stay in
// consents_, so the browser cannot alter them between the page and the answer.
std::string consentPage(const std::string& consentId, const std::vector<std::string>& scopes) {
    std::string list;
    for (const auto& scope : scopes)
        list += "<li><code>" + htmlEscape(scope) + "</code></li>";
    return page(
        "Sign in - Google Accounts",
        "<h1>Tallymere wants access to your Google Account</h1>"
        "<p class=\"muted\">Tallymere sandbox &middot; sandbox.user@example.com</p>"
        "<p>This will allow Tallymere to:</p><ul>" +
            list +
            "</ul><form method=\"post\" action=\"/o/oauth2/v2/auth\">"
            "<input type=\"hidden\" name=\"consent\" value=\"" +
            htmlEscape(consentId) +
            "\"><div class=\"row\">"
            "<button type=\"submit\" name=\"decision\" value=\"deny\">Deny</button>"
            "<button class=\"primary\" type=\"submit\" name=\"decision\" value=\"allow\">Allow</button>"
            "</div></form>");
}

} // namespace

OAuthService::OAuthService(Monitor& monitor, bool autoApprove)
    : monitor_(monitor), autoApprove_(autoApprove) {}

std::string OAuthService::clientId() {
    return "480163275902-tallymeresandbox0000000000000.apps.googleusercontent.com";
}

std::string OAuthService::clientSecret() {
    return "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";
}

void OAuthService::addRoutes(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    server.Get("/o/oauth2/v2/auth", [this](const Request& req, Response& res) { authorizePage(req, res); });
    server.Post("/o/oauth2/v2/auth",
                [this](const Request& req, Response& res) { consentDecision(req, res); });
    server.Post("/token", [this](const Request& req, Response& res) { token(req, res); });
}

void OAuthService::authorizePage(const httplib::Request& req, httplib::Response& res) {
    auto param = [&](const char* name) { return req.get_param_value(name); };
    for (const char* name : {"client_id", "redirect_uri", "response_type", "scope"}) {
        if (!req.has_param(name))
            return errorPage(res, "invalid_request", "Missing required parameter: " + std::string(name));
    }
    if (param("client_id") != clientId())
        return errorPage(res, "invalid_client", "The OAuth client was not found.");
    if (!isLoopbackRedirect(param("redirect_uri")))
        return errorPage(
            res, "invalid_request",
            "You can't sign in to this app because it doesn't comply with Google's OAuth 2.0 policy. "
            "redirect_uri=" +
                param("redirect_uri"));
    if (param("response_type") != "code")
        return errorPage(res, "unsupported_response_type",
                         "Invalid response_type: " + param("response_type"));
    const auto scopes = splitScopes(param("scope"));
    // Extra scopes are allowed and stay part of the request; only a missing required one is
    // refused.
    for (auto required : kRequiredScopes) {
        if (std::find(scopes.begin(), scopes.end(), required) == scopes.end())
            return errorPage(res, "invalid_scope", "Missing scope: " + std::string(required));
    }
    // A missing method reads as an empty string and fails here too, so PKCE with S256 is
    // mandatory.
    if (param("code_challenge_method") != "S256")
        return errorPage(res, "invalid_request",
                         "Invalid code_challenge_method: " + param("code_challenge_method"));
    if (!isPkceValue(param("code_challenge")))
        return errorPage(res, "invalid_request", "Invalid code_challenge.");

    // Whether a state was sent is kept apart from its value, so an empty state is still returned
    // as "&state=" while an absent one adds nothing.
    PendingConsent consent{param("redirect_uri"), param("scope"), param("state"), req.has_param("state"),
                           param("code_challenge")};
    std::string consentId;
    {
        std::lock_guard lock(monitor_.mutex());
        // The switch is read under the lock, and an id is made only when a person has to answer.
        // An empty consentId therefore means automatic approval, and decide is called after the
        // lock is released because it takes the same mutex.
        if (!autoApprove_) {
            consentId = randomToken(16);
            consents_[consentId] = consent;
        }
    }
    if (consentId.empty()) return decide(consent, true, res);
    res.set_header("Cache-Control", "no-store");
    res.set_content(consentPage(consentId, scopes), kHtml);
}

void OAuthService::consentDecision(const httplib::Request& req, httplib::Response& res) {
    const std::string decision = req.get_param_value("decision");
    // Checked before the lookup, so an unusable answer does not use up the pending consent.
    if (decision != "allow" && decision != "deny")
        return errorPage(res, "invalid_request", "Choose Allow or Deny.");
    PendingConsent consent;
    {
        std::lock_guard lock(monitor_.mutex());
        auto it = consents_.find(req.get_param_value("consent"));
        if (it == consents_.end())
            return errorPage(res, "invalid_request", "This sign-in request was already answered.");
        // Copying and erasing under one lock makes the consent single use: if the form is sent
        // twice, only the first post finds it.
        consent = it->second;
        consents_.erase(it);
    }
    decide(consent, decision == "allow", res);
}

void OAuthService::decide(const PendingConsent& consent, bool allow, httplib::Response& res) {
    std::string location = consent.redirectUri + "?";
    {
        std::lock_guard lock(monitor_.mutex());
        // A requested denial overrides both automatic approval and a click on Allow. It is cleared
        // by whichever decision comes next, even one that was a denial anyway.
        if (denyNext_) allow = false;
        denyNext_ = false;
        if (allow) {
            std::string granted;
            // Leaves out the withheld scope, as if the user had unticked it. The shorter list is
            // stored with the code and also put into the redirect, so the client can notice what
            // it did not get.
            for (const std::string& scope : splitScopes(consent.scope))
                if (scope != withheld_) granted += (granted.empty() ? "" : " ") + scope;
            // The prefix contains a slash, which is why the code goes through urlEncode before it
            // joins the redirect address.
            const std::string code = "4/0" + randomToken(48);
            codes_[code] =
                AuthCode{consent.redirectUri, consent.challenge, granted, Clock::now() + kCodeLifetime};
            location += "code=" + urlEncode(code) + "&scope=" + urlEncode(granted);
        } else {
            location += "error=access_denied";
        }
    }
    // Added after both outcomes, so the client can match a denial to its request as well as an
    // approval.
    if (consent.hasState) location += "&state=" + urlEncode(consent.state);
    res.set_redirect(location, 302);
}

void OAuthService::token(const httplib::Request& req, httplib::Response& res) {
    // Set before any check, so error answers carry the no-store headers too.
    res.set_header("Cache-Control", "no-cache, no-store, max-age=0, must-revalidate");
    res.set_header("Pragma", "no-cache");
    auto fail = [&](int status, std::string_view error, std::string_view description) {
        res.status = status;
        res.set_content(oauthError(error, description), kJson);
    };
    // Compares only the beginning, so a suffix such as "; charset=UTF-8" is accepted.
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0)
        return fail(400, "invalid_request", "Content-Type must be application/x-www-form-urlencoded.");
    // Only the body counts: parameters in the query of a token request are not credentials.
    const Form form = parseForm(req.body);
    auto field = [&](const char* name) {
        auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    const std::string grant = field("grant_type");
    if (grant.empty()) return fail(400, "invalid_request", "Missing required parameter: grant_type");
    if (grant != "authorization_code" && grant != "refresh_token")
        return fail(400, "unsupported_grant_type", "Invalid grant_type: " + grant);
    if (field("client_id").empty())
        return fail(400, "invalid_request", "Could not determine client ID from request.");
    if (field("client_id") != clientId())
        return fail(401, "invalid_client", "The OAuth client was not found.");
    // A missing credential is a malformed request and gets 400, while a wrong one is a failed
    // client login and gets 401.
    if (field("client_secret").empty()) return fail(400, "invalid_request", "client_secret is missing.");
    if (field("client_secret") != clientSecret()) return fail(401, "invalid_client", "Unauthorized");
    // The client is checked before this point, so a request with wrong credentials does not use up
    // an authorization code.
    if (grant == "authorization_code") return exchangeCode(form, res);
    refresh(form, res);
}

void OAuthService::exchangeCode(const std::map<std::string, std::string>& form, httplib::Response& res) {
    auto field = [&](const char* name) {
        auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    auto fail = [&](std::string_view error, std::string_view description) {
        res.status = 400;
        res.set_content(oauthError(error, description), kJson);
    };
    const std::string code = field("code");
    if (code.empty()) return fail("invalid_request", "Missing required parameter: code");
    AuthCode grant;
    {
        std::lock_guard lock(monitor_.mutex());
        // Clearing expired codes before the lookup makes an expired code look the same as an
        // unknown one, and also removes codes from sign-ins that were never finished.
        std::erase_if(codes_,
                      [now = Clock::now()](const auto& entry) { return entry.second.expires <= now; });
        auto it = codes_.find(code);
        if (it == codes_.end()) return fail("invalid_grant", "Bad Request");
        grant = it->second;
        // Single use even when this exchange fails, so a leaked code cannot be retried.
        codes_.erase(it);
    }
    // The code is already spent here, so after any failure below the client has to start a new
    // sign-in.
    if (field("redirect_uri").empty()) return fail("invalid_request", "Missing parameter: redirect_uri");
    if (field("redirect_uri") != grant.redirectUri) return fail("redirect_uri_mismatch", "Bad Request");
    const std::string verifier = field("code_verifier");
    if (verifier.empty()) return fail("invalid_grant", "Missing code verifier.");
    // Hashing the verifier must give the challenge stored with the code, which shows that the
    // caller is the one who began the sign-in.
    if (!isPkceValue(verifier) || s256Challenge(verifier) != grant.challenge)
        return fail("invalid_grant", "Invalid code verifier.");

    std::string body;
    {
        // The refresh token, the access token and the reported lifetime are handled under one
        // lock. A revokeAll from another thread cannot fall between the two tokens, and expires_in
        // matches the expiry that is stored.
        std::lock_guard lock(monitor_.mutex());
        std::string refreshToken;
        if (!omitNextRefresh_) {
            refreshToken = "1//0" + randomToken(72);
            refreshTokens_[refreshToken] = grant.scope;
        }
        // Reset after each successful exchange. When the refresh token is left out, the access
        // token is stored with an empty parent and the JSON has no refresh_token field.
        omitNextRefresh_ = false;
        body = "{\"access_token\":" + jsonQuote(issueAccessTokenLocked(refreshToken, grant.scope)) +
               ",\"expires_in\":" + std::to_string(accessLifetime_) +
               (refreshToken.empty() ? "" : ",\"refresh_token\":" + jsonQuote(refreshToken)) +
               ",\"scope\":" + jsonQuote(grant.scope) + ",\"token_type\":\"Bearer\"}";
    }
    res.set_content(body, kJson);
}

void OAuthService::refresh(const std::map<std::string, std::string>& form, httplib::Response& res) {
    auto it = form.find("refresh_token");
    if (it == form.end() || it->second.empty()) {
        res.status = 400;
        res.set_content(oauthError("invalid_request", "Missing required parameter: refresh_token"), kJson);
        return;
    }
    std::string body;
    {
        std::lock_guard lock(monitor_.mutex());
        auto token = refreshTokens_.find(it->second);
        // A refresh may narrow the grant but never widen it: Google refuses scopes the user did not grant.
        const auto asked = form.find("scope");
        // Scopes are compared only for a known token, so an unknown one gets invalid_grant
        // whatever scopes it asks for.
        if (token != refreshTokens_.end() && asked != form.end()) {
            const std::vector<std::string> granted = splitScopes(token->second);
            for (const std::string& scope : splitScopes(asked->second))
                if (std::find(granted.begin(), granted.end(), scope) == granted.end()) {
                    res.status = 400;
                    res.set_content(oauthError("invalid_scope", "Some requested scopes were invalid."),
                                    kJson);
                    return;
                }
        }
        if (token != refreshTokens_.end()) {
            body = "{\"access_token\":" + jsonQuote(issueAccessTokenLocked(token->first, token->second)) +
                   ",\"expires_in\":" + std::to_string(accessLifetime_) +
                   ",\"scope\":" + jsonQuote(token->second) + ",\"token_type\":\"Bearer\"}";
        }
    }
    // The body stays empty only when the refresh token was not found, whether it was revoked or
    // never issued. The refresh token itself is not replaced, so it can be used again.
    if (body.empty()) {
        res.status = 400;
        res.set_content(oauthError("invalid_grant", "Token has been expired or revoked."), kJson);
        return;
    }
    res.set_content(body, kJson);
}

// The caller must already hold the monitor's mutex. The refresh token is stored alongside so that
// revokeRefreshToken can find the access tokens that came from it.
std::string OAuthService::issueAccessTokenLocked(const std::string& refreshToken, const std::string& scope) {
    std::string token = "ya29.a0" + randomToken(120);
    accessTokens_[token] =
        AccessToken{refreshToken, scope, Clock::now() + std::chrono::seconds(accessLifetime_)};
    return token;
}

// Skips the browser steps: the result can be sent to /token at once and carries all required
// scopes.
std::string OAuthService::issueRefreshToken() {
    std::lock_guard lock(monitor_.mutex());
    std::string token = "1//0" + randomToken(72);
    refreshTokens_[token] = allScopes();
    return token;
}

bool OAuthService::authorised(const httplib::Request& req, httplib::Response& res,
                              std::string_view scope) const {
    constexpr std::string_view prefix = "Bearer ";
    const std::string header = req.get_header_value("Authorization");
    // A header of just "Bearer " counts as no credential at all, and the scheme name is matched
    // case-sensitively.
    const bool present =
        header.size() > prefix.size() && std::string_view(header).substr(0, prefix.size()) == prefix;
    if (present) {
        std::lock_guard lock(monitor_.mutex());
        auto it = accessTokens_.find(header.substr(prefix.size()));
        // A live token without the needed scope gets 403, since refreshing it would not help.
        // Unknown and expired tokens both fall through to the 401 below.
        if (it != accessTokens_.end() && Clock::now() < it->second.expires) {
            const std::vector<std::string> scopes = splitScopes(it->second.scope);
            if (std::find(scopes.begin(), scopes.end(), scope) != scopes.end()) return true;
            res.status = 403;
            res.set_content(googleError(403, "Request had insufficient authentication scopes."), kJson);
            return false;
        }
    }
    res.status = 401;
    // error="invalid_token" is added only when a token was sent, so a client can tell a rejected
    // token from a missing one.
    res.set_header("WWW-Authenticate",
                   present ? R"(Bearer realm="https://accounts.google.com/", error="invalid_token")"
                           : R"(Bearer realm="https://accounts.google.com/")");
    res.set_content(
        googleError(401, present ? defaultMessage(401)
                                 : "Request is missing required authentication credential. Expected "
                                   "OAuth 2 access token, login cookie or other valid authentication "
                                   "credential. See "
                                   "https://developers.google.com/identity/sign-in/web/devconsole-project."),
        kJson);
    return false;
}

// Affects authorization requests from now on; a consent page already shown still waits for its
// answer.
void OAuthService::setAutoApprove(bool on) {
    std::lock_guard lock(monitor_.mutex());
    autoApprove_ = on;
}

// Takes effect at the next decision. Codes and tokens issued earlier keep the scopes they were
// given.
void OAuthService::withholdScope(std::string scope) {
    std::lock_guard lock(monitor_.mutex());
    withheld_ = std::move(scope);
}

void OAuthService::denyNextConsent() {
    std::lock_guard lock(monitor_.mutex());
    denyNext_ = true;
}

void OAuthService::omitNextRefreshToken() {
    std::lock_guard lock(monitor_.mutex());
    omitNextRefresh_ = true;
}

// Applies to tokens issued afterwards, because each token stores its own expiry time.
void OAuthService::setAccessTokenLifetime(int seconds) {
    std::lock_guard lock(monitor_.mutex());
    accessLifetime_ = seconds;
}

void OAuthService::expireAllAccessTokens() {
    std::lock_guard lock(monitor_.mutex());
    // authorised requires the time to be strictly before the expiry, so setting it to the present
    // ends a token at once. Refresh tokens stay valid, so a client can recover with a refresh.
    for (auto& [token, info] : accessTokens_)
        info.expires = Clock::now();
}

void OAuthService::revokeRefreshToken(const std::string& token) {
    // Access tokens issued without a refresh token have an empty parent, so an empty argument
    // would otherwise revoke all of those.
    if (token.empty()) return;
    std::lock_guard lock(monitor_.mutex());
    refreshTokens_.erase(token);
    // Revoking a grant also ends the access tokens minted from it.
    std::erase_if(accessTokens_, [&](const auto& entry) { return entry.second.refreshToken == token; });
}

// Ends the issued tokens but leaves pending consents and unused codes alone, so a sign-in under
// way can still finish and get new tokens.
void OAuthService::revokeAll() {
    std::lock_guard lock(monitor_.mutex());
    refreshTokens_.clear();
    accessTokens_.clear();
}

} // namespace sandbox
