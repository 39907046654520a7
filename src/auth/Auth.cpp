/*
 * Signs the user in to Google through the browser and keeps the outcome in two files, one for the
 * OAuth client and one for the refresh token. A client must be imported first, because `signIn`
 * and `restore` both read it back. `signIn` opens the consent page, awaits the redirect on a
 * loopback address and exchanges its code; `restore` uses the stored refresh token instead. Both
 * end in `authorised`, which hands the HTTP client and tokens to an `AuthorisedClient`. A wait for
 * the redirect can be ended through `waiting_`.
 */
#include "auth/Auth.h"

#include "auth/AuthorisedClient.h"
#include "auth/LoopbackReceiver.h"
#include "core/Base64.h"
#include "core/Errors.h"
#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "core/l10n.h"
#include "crypto/Random.h"

#include <QCryptographicHash>
#include <QUrlQuery>

namespace {
const QString kClient = QStringLiteral("client.json");
const QString kToken = QStringLiteral("token.json");

const char* const kSignedInPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tallymere</title></head>"
    "<body "
    "style=\"background:#0d1117;color:#e6edf3;font-family:sans-serif;text-align:center;padding-top:15vh\">"
    "<h1>Giriş tamam · Signed in</h1>"
    "<p>Bu sekmeyi kapatıp Tallymere'e dönebilirsin.</p>"
    "<p>You can close this tab and return to Tallymere.</p>"
    "</body></html>";

[[noreturn]] void noClientIds() {
    throw FormatError(
        L10n::t("client_id / client_secret bulunamadı. Google Cloud'dan indirilen OAuth istemci "
                "JSON dosyasını seç.",
                "No client_id / client_secret found. Pick the OAuth client JSON downloaded from "
                "Google Cloud."));
}

std::string objectJson(std::initializer_list<std::pair<const char*, std::string>> fields) {
    std::string out;
    JsonWriter w(out);
    w.beginObject();
    for (const auto& [key, value] : fields) {
        w.key(key);
        w.string(value);
    }
    w.endObject();
    return out;
}
} // namespace

// Takes the ids from an "installed" object or, without one, from the top level, so
// {"client_id":..,"client_secret":..} works too. Both must be strings.
ClientIdentity Auth::parseClientJson(std::string_view text) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size()).get(root))
        throw FormatError(L10n::t("Dosya JSON değil.", "The file is not JSON."));
    simdjson::dom::object o;
    if (root.get_object().get(o))
        throw FormatError(L10n::t("Dosya JSON nesnesi değil.", "The file is not a JSON object."));
    simdjson::dom::element web;
    // `get` returns an error code, so the negation means that the key exists. A "web" entry is
    // refused even beside "installed"; a null one is ignored.
    if (!o["web"].get(web) && !web.is_null())
        throw FormatError(
            L10n::t("Bu bir \"Web application\" istemcisi. Google Cloud'da türü \"Desktop app\" "
                    "(Masaüstü uygulaması) olan bir OAuth istemcisi oluştur.",
                    "This is a \"Web application\" client. In Google Cloud create an OAuth client of "
                    "type \"Desktop app\"."));
    simdjson::dom::element installed;
    simdjson::dom::element holder = root;
    if (!o["installed"].get(installed) && !installed.is_null()) holder = installed;
    simdjson::dom::object h;
    std::string_view id, secret;
    // The order matters: `h` is filled by the first call, and the short circuit keeps its fields
    // from being read when that fails.
    if (holder.get_object().get(h) || h["client_id"].get_string().get(id) ||
        h["client_secret"].get_string().get(secret))
        noClientIds();
    return {std::string(id), std::string(secret)};
}

bool Auth::hasClient() const {
    return files_.exists(kClient);
}

bool Auth::hasToken() const {
    return files_.exists(kToken);
}

QCoro::Task<> Auth::importClientJson(std::string text) {
    // Parsed before anything changes, so a bad file leaves the stored client and a waiting sign-in
    // as they were. A good one ends that wait, as it began with the former client.
    const ClientIdentity c = parseClientJson(text);
    cancelSignIn();
    // Stored under the short keys "id" and "secret", which `storedClient` reads; Google's own
    // layout is not kept.
    files_.write(kClient, objectJson({{"id", c.id}, {"secret", c.secret.value_or("")}}));
    co_return;
}

ClientIdentity Auth::storedClient() const {
    const auto text = files_.read(kClient);
    if (!text) throw FileError("Cannot open file, path = 'client.json'");
    try {
        simdjson::dom::parser parser;
        simdjson::dom::object o;
        if (parser.parse(text->data(), text->size()).get_object().get(o)) JsonRead::invalid();
        std::string_view id;
        if (o["id"].get_string().get(id)) JsonRead::invalid();
        ClientIdentity c{std::string(id), std::nullopt};
        simdjson::dom::element secret;
        // The secret may be missing, unlike the id, without which the file counts as damaged.
        if (!o["secret"].get(secret)) c.secret = JsonRead::optText(secret);
        return c;
    } catch (const JsonRead::Invalid&) {
        throw FormatError("client.json is damaged");
    }
}

std::unique_ptr<HttpClient> Auth::authorised(std::unique_ptr<HttpClient> http, ClientIdentity client,
                                             GoogleTokens tokens) const {
    return std::make_unique<AuthorisedClient>(std::move(http), env_.tokenUrl, std::move(client),
                                              std::move(tokens), env_.now);
}

void Auth::cancelSignIn() {
    if (waiting_) waiting_->cancel();
}

QCoro::Task<std::unique_ptr<HttpClient>> Auth::signIn() {
    cancelSignIn();
    const ClientIdentity client = storedClient();
    // 32 random bytes make 43 characters. The verifier stays in this process until the code
    // exchange; the browser only carries its hash.
    const std::string verifier = base64UrlEncode(randomBytes(32));
    const std::string state = base64UrlEncode(randomBytes(16));
    LoopbackReceiver receiver(QString::fromStdString(state));
    // Listening starts before the browser is opened, so that even an immediate redirect finds the
    // receiver.
    if (!receiver.listen()) throw TransportError("Cannot listen on the loopback interface");
    const std::string redirectUri = receiver.redirectUri();
    // The hash covers the encoded text of the verifier, not its 32 raw bytes, because the token
    // server hashes the text it is sent.
    const std::string challenge = base64UrlEncode(
        QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
            .toStdString());

    QUrl consent = env_.authUrl;
    // Starts from the query already in `authUrl`, so parameters given there are kept.
    QUrlQuery q(consent);
    q.addQueryItem("client_id", QString::fromStdString(client.id));
    q.addQueryItem("redirect_uri", QString::fromStdString(redirectUri));
    q.addQueryItem("response_type", "code");
    q.addQueryItem("scope", QString::fromStdString(googleScopeList()));
    q.addQueryItem("code_challenge", QString::fromStdString(challenge));
    q.addQueryItem("code_challenge_method", "S256");
    q.addQueryItem("state", QString::fromStdString(state));
    consent.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    env_.openUrl(consent);

    waiting_ = &receiver;
    const LoopbackReceiver::Request request = co_await receiver.next();
    waiting_ = nullptr;
    const auto value = [&request](const char* key) {
        return request.query.queryItemValue(key, QUrl::FullyDecoded).toStdString();
    };
    const std::string code = value("code");
    std::string failure;
    // The receiver has checked the state, so this is the browser coming back.
    if (request.method != "GET")
        failure = "the redirect was not a GET request";
    else if (request.query.hasQueryItem("error"))
        failure = "Authorization failed: " + value("error");
    else if (code.empty())
        failure = "the redirect carried no authorization code";
    if (!failure.empty()) {
        // The browser is still waiting for its page, so it gets an answer before the error is
        // raised.
        receiver.answer(500, {}, {});
        throw AppError("OAuth: " + failure);
    }

    auto http = env_.newHttp();
    GoogleTokens tokens;
    try {
        // The redirect address must equal the one in the consent URL, and the verifier must match
        // its challenge, or the server refuses the code.
        tokens = co_await GoogleOAuth::exchangeCode(*http, env_.tokenUrl, client, code, verifier, redirectUri,
                                                    env_.now());
    } catch (...) {
        receiver.answer(500, {}, {});
        http->close();
        throw;
    }
    receiver.answer(200, "text/html; charset=utf-8", kSignedInPage);
    if (!tokens.refreshToken) {
        http->close();
        throw SignInRequired(
            L10n::t("Google yenileme anahtarı vermedi.", "Google returned no refresh token."));
    }
    // Written only once a refresh token is in hand, so a failed sign-in leaves an earlier token
    // file untouched.
    files_.write(kToken, objectJson({{"refresh", *tokens.refreshToken}}));
    co_return authorised(std::move(http), client, std::move(tokens));
}

QCoro::Task<std::unique_ptr<HttpClient>> Auth::restore() {
    const auto text = files_.read(kToken);
    if (!text) throw FormatError("token.json cannot be read");
    std::string refreshToken;
    {
        simdjson::dom::parser parser;
        simdjson::dom::object o;
        std::string_view r;
        if (parser.parse(text->data(), text->size()).get_object().get(o) || o["refresh"].get_string().get(r))
            throw FormatError("token.json is damaged");
        // Copied because `r` points into the parser's memory, which ends with this block.
        refreshToken = std::string(r);
    }
    const ClientIdentity client = storedClient();
    auto http = env_.newHttp();
    GoogleTokens tokens;
    // Carries the refusal out of the handler, since `co_await` is not allowed inside a catch block
    // and signing out needs it.
    std::optional<std::string> refused;
    try {
        tokens = co_await GoogleOAuth::refresh(*http, env_.tokenUrl, client, refreshToken, env_.now());
    } catch (const OAuthError& e) {
        http->close();
        // Only a refusal of the token ends the session; a busy or failing server, or an answer that makes
        // no sense, has not judged it.
        if (e.status() != 400 && e.status() != 401) throw;
        refused = e.text();
    } catch (...) {
        // Other failures, such as a lost connection, keep the token file, so a later `restore` can
        // try again.
        http->close();
        throw;
    }
    if (refused) {
        // Removes the refused token, so `hasToken` turns false, while the client stays for the
        // next sign-in.
        co_await signOut();
        throw SignInRequired(L10n::t("Oturum süresi doldu, tekrar giriş yap. (",
                                     "Your session expired, please sign in again. (") +
                             *refused + ")");
    }
    co_return authorised(std::move(http), client, std::move(tokens));
}

QCoro::Task<> Auth::signOut() {
    files_.remove(kToken);
    co_return;
}

QCoro::Task<> Auth::reset() {
    // Ends a waiting sign-in before the files go. Unlike `signOut`, this also forgets the client,
    // so one must be imported again before signing in.
    cancelSignIn();
    co_await signOut();
    files_.remove(kClient);
    co_return;
}
