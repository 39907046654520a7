/*
 * Builds the form posts for Google's token endpoint and turns the JSON answers into GoogleTokens.
 * The two public coroutines only assemble the fields of their grant; requestTokens encodes and
 * sends them, then returns tokens or throws OAuthError. Nothing is kept between calls: the caller
 * supplies the moment the expiry counts from and stores the result. Strings come in by value so
 * they live in the coroutine frame across the wait, while the HttpClient is a reference that must
 * outlive it.
 */
#include "auth/GoogleOAuth.h"

#include "core/JsonRead.h"

#include <QUrlQuery>

const char* const kGoogleScopes[4] = {
    "https://www.googleapis.com/auth/admob.readonly",
    "https://www.googleapis.com/auth/androidpublisher",
    "https://www.googleapis.com/auth/playdeveloperreporting",
    "https://www.googleapis.com/auth/devstorage.read_only",
};

// OAuth separates scopes with single spaces; the empty check keeps one off the front.
std::string googleScopeList() {
    std::string s;
    for (const char* scope : kGoogleScopes) {
        if (!s.empty()) s += ' ';
        s += scope;
    }
    return s;
}

namespace {
// Escapes reserved characters so that a value cannot split the form: "a+b&c" becomes "a%2Bb%26c".
QByteArray formValue(const std::string& v) {
    return QUrl::toPercentEncoding(QString::fromStdString(v));
}

QCoro::Task<GoogleTokens> requestTokens(HttpClient& http, QUrl tokenUrl,
                                        std::vector<std::pair<const char*, std::string>> fields,
                                        DateTime now) {
    HttpRequest request;
    request.method = "POST";
    request.url = tokenUrl;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.secretBody = true;
    for (const auto& [key, value] : fields) {
        if (!request.body.isEmpty()) request.body += '&';
        request.body += QByteArray(key) + '=' + formValue(value);
    }
    const HttpResponse response = co_await http.send(std::move(request));

    // The parser owns the memory behind the object and the string views, so it must outlive them;
    // the results are copied into std::string.
    simdjson::dom::parser parser;
    simdjson::dom::object o;
    // A body that is not a JSON object is no error yet: with a failing status, that status is
    // still reported.
    const bool isObject = !parser.parse(response.body.constData(), response.body.size()).get_object().get(o);
    if (response.status != 200) {
        std::string text;
        std::string_view error, description;
        if (isObject && !o["error"].get_string().get(error)) {
            text = std::string(error);
            if (!o["error_description"].get_string().get(description))
                text += ": " + std::string(description);
        } else {
            text = "Token endpoint answered " + std::to_string(response.status);
        }
        throw OAuthError(text, response.status);
    }
    std::string_view access, refresh;
    std::int64_t expiresIn = 3600;
    if (!isObject || o["access_token"].get_string().get(access))
        throw OAuthError("The token endpoint gave no access token.", 200);
    // A missing or non-integer lifetime counts as one hour.
    if (o["expires_in"].get_int64().get(expiresIn)) expiresIn = 3600;
    GoogleTokens tokens;
    tokens.accessToken = std::string(access);
    // `now` predates the request, so the expiry errs on the early side. A lifetime of 3599 adds
    // 3,599,000,000 µs.
    tokens.expiry = now.toUtc().addMicros(expiresIn * 1'000'000);
    if (!o["refresh_token"].get_string().get(refresh) && !refresh.empty())
        tokens.refreshToken = std::string(refresh);
    co_return tokens;
}
} // namespace

QCoro::Task<GoogleTokens> GoogleOAuth::exchangeCode(HttpClient& http, QUrl tokenUrl, ClientIdentity client,
                                                    std::string code, std::string verifier,
                                                    std::string redirectUri, DateTime now) {
    std::vector<std::pair<const char*, std::string>> fields = {{"grant_type", "authorization_code"},
                                                               {"code", code},
                                                               {"client_id", client.id},
                                                               {"redirect_uri", redirectUri},
                                                               {"code_verifier", verifier}};
    if (client.secret) fields.emplace_back("client_secret", *client.secret);
    co_return co_await requestTokens(http, tokenUrl, std::move(fields), now);
}

QCoro::Task<GoogleTokens> GoogleOAuth::refresh(HttpClient& http, QUrl tokenUrl, ClientIdentity client,
                                               std::string refreshToken, DateTime now) {
    std::vector<std::pair<const char*, std::string>> fields = {
        {"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", client.id}};
    if (client.secret) fields.emplace_back("client_secret", *client.secret);
    GoogleTokens tokens = co_await requestTokens(http, tokenUrl, std::move(fields), now);
    // An answer may omit the refresh token, which means the old one stays in force. Carrying it
    // over matters because AuthorisedClient dereferences it at the next renewal.
    if (!tokens.refreshToken) tokens.refreshToken = std::move(refreshToken);
    co_return tokens;
}
