/*
 * Drives a running sandbox server over HTTP on the loopback interface and checks what a client
 * would see: the OAuth flow, app search, the manifest, scripted faults and the admin interface.
 * The helpers form a chain: an authorization request yields a redirect with a code, the code is
 * exchanged for tokens, and the access token opens the search call. Hooks on the sandbox object
 * change the server's behaviour between requests, and its request counter shows what arrived. The
 * fixture starts a new server for each test, so tokens, counts and faults do not carry over.
 */
#include "sandbox/Sandbox.h"

#include <httplib.h>
#include <zlib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>

namespace {

// The worked example of RFC 7636, appendix B.
constexpr char kVerifier[] = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// The unpadded base64url form of the SHA-256 of kVerifier, so the two must change together. The
// authorization request sends this value and the token request sends the verifier.
constexpr char kChallenge[] = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
// The token request has to repeat this address exactly; the exchange tests change only the port to
// 49153 and expect a mismatch. No listener is needed there, because httplib does not follow
// redirects by default and the tests read the Location header instead.
constexpr char kRedirect[] = "http://127.0.0.1:49152/callback";
// One string with single spaces between the scopes, in a fixed order: the flow test compares the
// echoed scope with it as a whole, and another test cuts it at its last space to leave one scope
// out.
const std::string kScopes = "https://www.googleapis.com/auth/admob.readonly "
                            "https://www.googleapis.com/auth/androidpublisher "
                            "https://www.googleapis.com/auth/playdeveloperreporting "
                            "https://www.googleapis.com/auth/devstorage.read_only";

// Needs a result that holds a response, since it is dereferenced unchecked. A body that is not a
// JSON object gives an empty object, so lookups then return defaults and the expectation on the
// value is what fails.
QJsonObject json(const httplib::Result& res) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
}

// Keeps the percent escapes while the query is split, so that an escaped ampersand or equals sign
// inside a value is not taken for a separator. Decoding is left to param.
QUrlQuery query(const std::string& location) {
    return QUrlQuery(QUrl(QString::fromStdString(location)).query(QUrl::FullyEncoded));
}

// An absent item and an empty one both come back as an empty string. QUrlQuery does not read a
// plus sign as a space, so the scope comparison holds only if the server does not send its spaces
// as plus signs.
std::string param(const QUrlQuery& q, const char* name) {
    return q.queryItemValue(name, QUrl::FullyDecoded).toStdString();
}

// Each call makes a client with its own connection, so requests from two threads do not share one.
// The five second limit keeps a silent server from hanging the run, yet leaves room for the one
// second delay that a test below scripts.
httplib::Client client(const Sandbox& sandbox) {
    httplib::Client cli("127.0.0.1", sandbox.port());
    cli.set_read_timeout(std::chrono::seconds(5));
    return cli;
}

// A complete, acceptable request. Tests start from it and alter one field, so that a refusal can
// be put down to that field.
httplib::Params authParams() {
    return {{"client_id", sandbox::OAuthService::clientId()},
            {"redirect_uri", kRedirect},
            {"response_type", "code"},
            {"scope", kScopes},
            {"code_challenge", kChallenge},
            {"code_challenge_method", "S256"},
            {"state", "st-42"}};
}

// The result owns its response, so it stays usable after the temporary client is gone.
httplib::Result authorize(const Sandbox& sandbox, const httplib::Params& params) {
    return client(sandbox).Get(httplib::append_query_params("/o/oauth2/v2/auth", params));
}

// Pairs with authParams: the redirect address is the same and the verifier belongs to the
// challenge sent there. A code obtained with other values cannot be exchanged with these
// parameters.
httplib::Params exchangeParams(const std::string& code) {
    return {{"grant_type", "authorization_code"},
            {"code", code},
            {"client_id", sandbox::OAuthService::clientId()},
            {"client_secret", sandbox::OAuthService::clientSecret()},
            {"redirect_uri", kRedirect},
            {"code_verifier", kVerifier}};
}

httplib::Result postToken(const Sandbox& sandbox, const httplib::Params& params) {
    return client(sandbox).Post("/token", params);
}

// Hands back the raw result, so that callers can examine refusals too; accessToken is the shortcut
// for when only the token matters.
httplib::Result refresh(const Sandbox& sandbox, const std::string& refreshToken) {
    return postToken(sandbox, {{"grant_type", "refresh_token"},
                               {"refresh_token", refreshToken},
                               {"client_id", sandbox::OAuthService::clientId()},
                               {"client_secret", sandbox::OAuthService::clientSecret()}});
}

// A transport failure, a refusal and a missing field all end as an empty string, so tests can use
// emptiness to mean that no token was given.
std::string accessToken(const Sandbox& sandbox, const std::string& refreshToken) {
    auto res = refresh(sandbox, refreshToken);
    return res && res->status == 200 ? json(res)["access_token"].toString().toStdString() : std::string();
}

httplib::Result searchApps(const Sandbox& sandbox, const std::string& token,
                           const httplib::Params& params = {}) {
    httplib::Headers headers;
    // With an empty token the header is left out altogether, which lets one test cover both a
    // missing credential and a forged one.
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return client(sandbox).Get(httplib::append_query_params("/v1beta1/apps:search", params), headers);
}

// Needs no token, which makes it a handy target for the fault tests: whatever differs from a plain
// 200 comes from the fault.
httplib::Result manifest(const Sandbox& sandbox) {
    return client(sandbox).Get("/tallymere/version.json");
}

class SandboxTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test talks to a server that did
    // not start.
    void SetUp() override { ASSERT_TRUE(sandbox.start()); }

    // A fresh authorization code through the auto-approved consent.
    std::string code() {
        auto res = authorize(sandbox, authParams());
        // A denied consent also answers 302, but its query has an error in place of the code, so
        // that case ends as an empty string as well.
        if (!res || res->status != 302) return {};
        return param(query(res->get_header_value("Location")), "code");
    }

    // Port 0 leaves the choice of port to the system, and the helpers ask the sandbox for the real
    // one. Twelve is the number of apps the flow test expects back. Automatic approval makes the
    // authorization request redirect at once instead of showing the consent page.
    Sandbox sandbox{Sandbox::Options{.apps = 12, .port = 0, .autoApprove = true}};
};

// Each step feeds the next, so a step whose result is needed later is checked with ASSERT, which
// ends the test before an unusable result is dereferenced.
TEST_F(SandboxTest, CodeFlowFromConsentToApiCall) {
    auto auth = authorize(sandbox, authParams());
    ASSERT_TRUE(auth);
    ASSERT_EQ(auth->status, 302);
    const std::string location = auth->get_header_value("Location");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The question mark makes sure that the address was not extended before the query.
    EXPECT_EQ(location.rfind(std::string(kRedirect) + "?", 0), 0u) << location;
    const auto q = query(location);
    EXPECT_EQ(param(q, "state"), "st-42");
    EXPECT_EQ(param(q, "scope"), kScopes);
    const std::string code = param(q, "code");
    ASSERT_FALSE(code.empty());

    auto exchange = postToken(sandbox, exchangeParams(code));
    ASSERT_TRUE(exchange);
    ASSERT_EQ(exchange->status, 200) << exchange->body;
    const auto tokens = json(exchange);
    EXPECT_EQ(tokens["token_type"].toString(), "Bearer");
    EXPECT_EQ(tokens["expires_in"].toInt(), 3599);
    EXPECT_EQ(tokens["scope"].toString().toStdString(), kScopes);
    const std::string refreshToken = tokens["refresh_token"].toString().toStdString();
    const std::string first = tokens["access_token"].toString().toStdString();
    ASSERT_FALSE(refreshToken.empty());
    ASSERT_FALSE(first.empty());

    auto apps = searchApps(sandbox, first);
    ASSERT_TRUE(apps);
    EXPECT_EQ(apps->status, 200);
    EXPECT_EQ(json(apps)["apps"].toArray().size(), 12);

    auto refreshed = refresh(sandbox, refreshToken);
    ASSERT_TRUE(refreshed);
    ASSERT_EQ(refreshed->status, 200) << refreshed->body;
    const auto again = json(refreshed);
    // A refresh hands out only a new access token; the client has to keep the refresh token it got
    // from the exchange.
    EXPECT_FALSE(again.contains("refresh_token"));
    const std::string second = again["access_token"].toString().toStdString();
    EXPECT_NE(second, first);
    auto appsAgain = searchApps(sandbox, second);
    ASSERT_TRUE(appsAgain);
    EXPECT_EQ(appsAgain->status, 200);

    // The code exchange and the refresh make two token requests, and each of the two access tokens
    // was tried once on the search.
    EXPECT_EQ(sandbox.requests().count("/token"), 2);
    EXPECT_EQ(sandbox.requests().count("/v1beta1/apps:search"), 2);
    EXPECT_EQ(sandbox.requests().count("/o/oauth2/v2/auth"), 1);
}

TEST_F(SandboxTest, AuthorizationRequestIsChecked) {
    struct Case {
        const char* name;
        std::function<void(httplib::Params&)> change;
        int status;
    };
    // Returns an edit for one field. The parameters are a multimap, so the old entry must be
    // erased first or both values would be sent. An empty value means the field is left out, as in
    // set("state", ""). The edit keeps its own copy of the value because it runs after this call
    // has returned.
    auto set = [](const char* key, std::string value) {
        return [key, value](httplib::Params& p) {
            p.erase(key);
            if (!value.empty()) p.emplace(key, value);
        };
    };
    // The first two rows mark what is still acceptable: localhost as a loopback name without a
    // path, and a request without state. In the row with a scope missing, the cut at the last
    // space leaves three of the four scopes.
    const Case cases[] = {
        {"localhost without a path", set("redirect_uri", "http://localhost:8080"), 302},
        {"no state", set("state", ""), 302},
        {"unknown client", set("client_id", "someone-else.apps.googleusercontent.com"), 400},
        {"redirect off the machine", set("redirect_uri", "https://example.com/callback"), 400},
        {"loopback without a port", set("redirect_uri", "http://127.0.0.1/callback"), 400},
        {"a scope missing", set("scope", kScopes.substr(0, kScopes.rfind(' '))), 400},
        {"plain challenge", set("code_challenge_method", "plain"), 400},
        {"no challenge", set("code_challenge", ""), 400},
        {"implicit flow", set("response_type", "token"), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto params = authParams();
        c.change(params);
        auto res = authorize(sandbox, params);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // These refusals are a page for the person at the browser, not a redirect with an error.
        // Only the start of the content type is compared, since a charset may follow.
        if (c.status == 400) {
            EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/html", 0), 0u);
        }
        // One side is made a std::string so that the text is compared and not two pointers. State
        // that was not sent must not turn up in the redirect, not even empty.
        if (c.name == std::string("no state")) {
            EXPECT_EQ(res->get_header_value("Location").find("state="), std::string::npos);
        }
    }
}

TEST_F(SandboxTest, CodeExchangeIsRefused) {
    struct Case {
        const char* name;
        std::function<void(httplib::Params&)> change;
        int status;
        const char* error;
    };
    auto set = [](const char* key, std::string value) {
        return [key, value](httplib::Params& p) {
            p.erase(key);
            if (!value.empty()) p.emplace(key, value);
        };
    };
    // The wrong verifier has 43 characters, the shortest length RFC 7636 allows, so it is refused
    // for not matching the challenge and not for its length. Wrong client credentials give 401,
    // while the other faults of a request give 400.
    const Case cases[] = {
        {"wrong verifier", set("code_verifier", std::string(43, 'a')), 400, "invalid_grant"},
        {"no verifier", set("code_verifier", ""), 400, "invalid_grant"},
        {"other redirect", set("redirect_uri", "http://127.0.0.1:49153/callback"), 400,
         "redirect_uri_mismatch"},
        {"unknown code", set("code", "4/0nothing"), 400, "invalid_grant"},
        {"unknown client", set("client_id", "someone-else.apps.googleusercontent.com"), 401,
         "invalid_client"},
        {"wrong secret", set("client_secret", "GOCSPX-wrong"), 401, "invalid_client"},
        {"other grant type", set("grant_type", "password"), 400, "unsupported_grant_type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own code, because a failed exchange uses the code up. With a shared
        // one, later rows could be refused for the spent code instead of the field they change.
        auto params = exchangeParams(code());
        c.change(params);
        auto res = postToken(sandbox, params);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(json(res)["error"].toString().toStdString(), c.error);
        EXPECT_FALSE(json(res).contains("access_token"));
    }
}

TEST_F(SandboxTest, CodeIsSingleUse) {
    const auto params = exchangeParams(code());
    auto first = postToken(sandbox, params);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    auto second = postToken(sandbox, params);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 400);
    EXPECT_EQ(json(second)["error"].toString(), "invalid_grant");

    // A failed attempt spends the code as well.
    auto spent = exchangeParams(code());
    spent.find("code_verifier")->second = std::string(43, 'b');
    postToken(sandbox, spent);
    // With the right verifier back in place nothing is wrong with the request except that its code
    // was already tried, so the refusal can only come from that.
    spent.find("code_verifier")->second = kVerifier;
    auto retry = postToken(sandbox, spent);
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->status, 400);
}

TEST_F(SandboxTest, ConsentPageAllowsOrDenies) {
    sandbox.oauth().setAutoApprove(false);
    // Plays the person at the consent page: it loads the page, takes the hidden id out of the form
    // and posts the decision with it. The id is returned too, so that the same answer can be sent
    // again.
    auto consent = [&](const char* decision) {
        auto page = authorize(sandbox, authParams());
        EXPECT_EQ(page->status, 200);
        std::smatch m;
        // The raw string needs its re delimiter because the pattern itself contains a closing
        // parenthesis followed by a quote. The match points into the page body, so the id is
        // copied out while the page still exists.
        EXPECT_TRUE(std::regex_search(page->body, m, std::regex(R"re(name="consent" value="([^"]+)")re")));
        const std::string id = m[1];
        auto res = client(sandbox).Post("/o/oauth2/v2/auth",
                                        httplib::Params{{"consent", id}, {"decision", decision}});
        // The result is moved because it cannot be copied.
        return std::make_pair(id, std::move(res));
    };

    auto [deniedId, denied] = consent("deny");
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->status, 302);
    auto q = query(denied->get_header_value("Location"));
    EXPECT_EQ(param(q, "error"), "access_denied");
    EXPECT_EQ(param(q, "state"), "st-42");
    EXPECT_FALSE(q.hasQueryItem("code"));

    auto [allowedId, allowed] = consent("allow");
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, 302);
    const std::string code = param(query(allowed->get_header_value("Location")), "code");
    auto exchange = postToken(sandbox, exchangeParams(code));
    EXPECT_EQ(exchange->status, 200);

    // An answered consent is used up: sending its id again is refused, so one approval cannot
    // yield a second code.
    auto answeredTwice = client(sandbox).Post("/o/oauth2/v2/auth",
                                              httplib::Params{{"consent", allowedId}, {"decision", "allow"}});
    ASSERT_TRUE(answeredTwice);
    EXPECT_EQ(answeredTwice->status, 400);
}

TEST_F(SandboxTest, OneShotHooksAffectOnlyTheNextFlow) {
    sandbox.oauth().denyNextConsent();
    auto denied = authorize(sandbox, authParams());
    EXPECT_EQ(param(query(denied->get_header_value("Location")), "error"), "access_denied");
    // The same request succeeds right after the denial, which shows that the hook was spent on a
    // single flow.
    EXPECT_FALSE(code().empty());

    sandbox.oauth().omitNextRefreshToken();
    auto without = postToken(sandbox, exchangeParams(code()));
    EXPECT_EQ(without->status, 200);
    EXPECT_FALSE(json(without).contains("refresh_token"));
    EXPECT_FALSE(json(without)["access_token"].toString().isEmpty());
    auto with = postToken(sandbox, exchangeParams(code()));
    EXPECT_TRUE(json(with).contains("refresh_token"));
}

TEST_F(SandboxTest, DeadRefreshTokensAreRefused) {
    const std::string kept = sandbox.oauth().issueRefreshToken();
    const std::string revoked = sandbox.oauth().issueRefreshToken();
    // Taken before the revocation, so that the test can check what becomes of access tokens that
    // are already out.
    const std::string access = accessToken(sandbox, revoked);
    ASSERT_FALSE(access.empty());
    sandbox.oauth().revokeRefreshToken(revoked);

    for (const std::string& token : {revoked, std::string("1//0unknown")}) {
        auto res = refresh(sandbox, token);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(json(res)["error"].toString(), "invalid_grant");
    }
    // Revoking a refresh token also ends the access tokens obtained with it, while the token that
    // was kept still works.
    EXPECT_EQ(searchApps(sandbox, access)->status, 401);
    EXPECT_FALSE(accessToken(sandbox, kept).empty());

    sandbox.oauth().revokeAll();
    EXPECT_EQ(refresh(sandbox, kept)->status, 400);
}

TEST_F(SandboxTest, ApiCallsNeedALiveAccessToken) {
    const std::string refreshToken = sandbox.oauth().issueRefreshToken();
    for (const std::string& token : {std::string(), std::string("ya29.forged")}) {
        auto res = searchApps(sandbox, token);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
        const auto error = json(res)["error"].toObject();
        EXPECT_EQ(error["code"].toInt(), 401);
        EXPECT_EQ(error["status"].toString(), "UNAUTHENTICATED");
        EXPECT_FALSE(error["message"].toString().isEmpty());
    }

    // One access token is used before and after the expiry, so the change from 200 to 401 is due
    // to the hook alone. The refresh token outlives it and is used again below.
    const std::string access = accessToken(sandbox, refreshToken);
    EXPECT_EQ(searchApps(sandbox, access)->status, 200);
    sandbox.oauth().expireAllAccessTokens();
    EXPECT_EQ(searchApps(sandbox, access)->status, 401);

    sandbox.oauth().setAccessTokenLifetime(0);
    auto res = refresh(sandbox, refreshToken);
    // The default of -1 tells a missing field from a real zero. The token is still issued with a
    // lifetime of zero, but it is already expired at its first use.
    EXPECT_EQ(json(res)["expires_in"].toInt(-1), 0);
    EXPECT_EQ(searchApps(sandbox, json(res)["access_token"].toString().toStdString())->status, 401);
}

TEST(SandboxPaging, ReturnsEveryAppOnce) {
    Sandbox sandbox(Sandbox::Options{.apps = 30});
    ASSERT_TRUE(sandbox.start());
    const std::string token = accessToken(sandbox, sandbox.oauth().issueRefreshToken());

    std::vector<std::string> seen;
    std::string pageToken;
    int pages = 0;
    do {
        httplib::Params params{{"pageSize", "7"}};
        if (!pageToken.empty()) params.emplace("pageToken", pageToken);
        auto res = searchApps(sandbox, token, params);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        const auto page = json(res);
        for (const auto& app : page["apps"].toArray()) {
            const auto o = app.toObject();
            EXPECT_EQ(o["name"].toString(), "apps/" + o["packageName"].toString());
            EXPECT_FALSE(o["displayName"].toString().isEmpty());
            seen.push_back(o["packageName"].toString().toStdString());
        }
        // The last page has no such field, which reads as an empty string and ends the loop.
        pageToken = page["nextPageToken"].toString().toStdString();
        // Stops a server that keeps handing out page tokens from looping forever; the expected
        // five pages stay well below the limit.
        ASSERT_LT(++pages, 10);
    } while (!pageToken.empty());

    // Thirty apps in pages of seven come as 7, 7, 7, 7 and 2. The set below catches repeats that
    // the plain count would miss, and the loop after it checks that the pages follow the catalog's
    // order.
    EXPECT_EQ(pages, 5);
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 30u);
    ASSERT_EQ(sandbox.catalog().apps().size(), 30u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], sandbox.catalog().apps()[i].packageName);

    // Without a page size all thirty fit in one answer, so no further page is announced.
    auto whole = json(searchApps(sandbox, token));
    EXPECT_EQ(whole["apps"].toArray().size(), 30);
    EXPECT_FALSE(whole.contains("nextPageToken"));
    EXPECT_EQ(searchApps(sandbox, token, {{"pageToken", "bogus"}})->status, 400);
    EXPECT_EQ(searchApps(sandbox, token, {{"pageSize", "-1"}})->status, 400);
}

namespace {
// How many bytes a gzip member inflates to when all of them are zero and its trailer checks out.
std::optional<std::uint64_t> gunzippedZeros(const std::string& gz) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib accept only the gzip format, with its header and
    // trailer.
    inflateInit2(&z, 16 + MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    z.avail_in = static_cast<uInt>(gz.size());
    std::uint64_t total = 0;
    bool zeros = true;
    int rc = Z_OK;
    // The output is checked piece by piece in this 64 KiB buffer and then overwritten, so the
    // whole content is never held. The 3145735 bytes of the test below fill it 48 times and leave
    // 7 bytes for a last, partial pass.
    char out[1 << 16];
    // A truncated input ends the loop too: once no progress is possible, inflate returns
    // Z_BUF_ERROR, which the check after the loop turns into no result.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t n = sizeof out - z.avail_out;
        zeros = zeros && std::all_of(out, out + n, [](char c) { return c == 0; });
        total += n;
    }
    inflateEnd(&z);
    // Input left over means that something follows the gzip member, and that is refused as well.
    if (rc != Z_STREAM_END || !zeros || z.avail_in != 0) return std::nullopt;
    return total;
}
} // namespace

// Each row adds one fault, sends as many requests as the fault is to last and hands every result
// to the row's own check. The request after that must get the normal manifest again, which shows
// that the fault ended by itself.
TEST_F(SandboxTest, FaultsMisbehaveAsToldThenStop) {
    struct Case {
        const char* name;
        sandbox::Fault fault;
        std::function<void(const httplib::Result&)> check;
    };
    const Case cases[] = {
        {"status",
         {.pathPrefix = "/tallymere/", .status = 503, .times = 2},
         [](const httplib::Result& res) {
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 503);
             EXPECT_EQ(json(res)["error"].toObject()["status"].toString(), "UNAVAILABLE");
         }},
        {"status with a body",
         {.pathPrefix = "/tallymere/", .status = 429, .body = R"({"why":"slow down"})"},
         [](const httplib::Result& res) {
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 429);
             EXPECT_EQ(res->body, R"({"why":"slow down"})");
         }},
        {"malformed",
         {.pathPrefix = "/tallymere/", .malformed = true, .times = 2},
         [](const httplib::Result& res) {
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 200);
             QJsonParseError error;
             QJsonDocument::fromJson(QByteArray::fromStdString(res->body), &error);
             EXPECT_NE(error.error, QJsonParseError::NoError);
         }},
        {"drop",
         {.pathPrefix = "/tallymere/", .drop = true, .times = 2},
         [](const httplib::Result& res) { EXPECT_FALSE(res) << "status " << res->status; }},
        {"gzip of zeros",
         {.pathPrefix = "/tallymere/", .inflatesTo = (3u << 20) + 7},
         [](const httplib::Result& res) {
             ASSERT_TRUE(res);
             // The body has to arrive still compressed; had it been inflated on the way, it would
             // be more than three million bytes long.
             EXPECT_LT(res->body.size(), 20'000u);
             // zlib checks the trailer's CRC and length itself.
             EXPECT_EQ(gunzippedZeros(res->body), std::optional<std::uint64_t>((3u << 20) + 7));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts from the previous row would otherwise be added to this one's.
        sandbox.requests().reset();
        sandbox.faults().add(c.fault);
        for (int i = 0; i < c.fault.times; ++i)
            c.check(manifest(sandbox));
        auto after = manifest(sandbox);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->status, 200);
        EXPECT_TRUE(json(after).contains("version"));
        // Faulted requests are counted too, even those dropped without an answer: a fault lasting
        // 2 requests gives 3 with the normal one after it.
        EXPECT_EQ(sandbox.requests().count("/tallymere/version.json"), c.fault.times + 1);
    }
}

TEST_F(SandboxTest, LastingFaultHoldsUntilClearedAndOnlyForItsPrefix) {
    // A count of -1 sets no limit, so the fault stays until it is cleared.
    sandbox.faults().add({.pathPrefix = "/tallymere/", .status = 500, .times = -1});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manifest(sandbox)->status, 500);
    // This path lies outside the prefix. Its usual 401 for a call without a token, and not 500,
    // shows that the fault left it alone.
    EXPECT_EQ(searchApps(sandbox, "")->status, 401);
    sandbox.faults().clear();
    EXPECT_EQ(manifest(sandbox)->status, 200);
}

TEST_F(SandboxTest, DelayDoesNotHoldUpOtherRequests) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    sandbox.faults().add({.pathPrefix = "/tallymere/", .delayMs = 1000});
    const auto started = Clock::now();
    auto slow = std::async(std::launch::async, [&] { return manifest(sandbox); });
    // The request is counted before its delay is over, so leaving this loop means that the slow
    // request is being held right now. Measuring earlier could time a server that is not busy yet.
    while (sandbox.requests().count("/tallymere/version.json") == 0)
        std::this_thread::sleep_for(milliseconds(5));

    const auto quickStart = Clock::now();
    EXPECT_EQ(searchApps(sandbox, "")->status, 401);
    // A server that handled requests one after another would need most of the 1000 ms, so 600
    // tells the two apart and still leaves room for a slow machine.
    EXPECT_LT(Clock::now() - quickStart, milliseconds(600));

    auto res = slow.get();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_GE(Clock::now() - started, milliseconds(950));
}

TEST(SandboxStop, DoesNotWaitOutDelays) {
    using Clock = std::chrono::steady_clock;
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.start());
    sandbox.faults().add({.pathPrefix = "/", .delayMs = 60000});
    auto pending = std::async(std::launch::async, [&] { return manifest(sandbox); });
    while (sandbox.requests().count("/tallymere/version.json") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Only stop is timed. Its limit of three seconds is below the client's read timeout of five,
    // so stop cannot pass by waiting for the client to give up.
    const auto started = Clock::now();
    sandbox.stop();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    // The outcome of the cut-off request is left open, but its thread uses the sandbox and has to
    // end before the sandbox is destroyed.
    pending.wait();
}

TEST_F(SandboxTest, AdminInterfaceScriptsFaults) {
    auto cli = client(sandbox);
    auto added = cli.Post("/_sandbox/faults", R"({"pathPrefix":"/tallymere/","status":502,"times":-1})",
                          "application/json");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->status, 201);
    EXPECT_EQ(manifest(sandbox)->status, 502);
    EXPECT_EQ(manifest(sandbox)->status, 502);

    // In turn: no JSON at all, an unknown key, a status of the wrong type and a missing path
    // prefix. Refusing the misspelt key matters, since a fault that silently lost its status would
    // mislead whoever scripted it.
    for (const char* bad : {"not json", R"({"pathPrefix":"/tallymere/","stauts":500})",
                            R"({"pathPrefix":"/tallymere/","status":"500"})", R"({"status":500})"}) {
        SCOPED_TRACE(bad);
        auto res = cli.Post("/_sandbox/faults", bad, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
    }

    auto cleared = cli.Delete("/_sandbox/faults");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    EXPECT_EQ(manifest(sandbox)->status, 200);
    // Six admin requests were made by now, one accepted fault, four refused ones and the clearing,
    // yet none is counted, so scripting faults does not disturb the counts under test.
    EXPECT_EQ(sandbox.requests().count("/_sandbox/faults"), 0);
}

TEST_F(SandboxTest, ManifestHooks) {
    const auto standard = json(manifest(sandbox));
    EXPECT_FALSE(standard["version"].toString().isEmpty());
    EXPECT_TRUE(standard["windows_url"].toString().startsWith("https://"));
    EXPECT_TRUE(standard["windows_url"].toString().endsWith("/Tallymere-Setup.exe"));
    EXPECT_TRUE(standard["notes"].isString());

    // The body is served exactly as given, even with notes of the wrong type, and the status is
    // set apart from it. Clients can thus be tried on manifests that a real server should not
    // send.
    sandbox.manifest().set(R"({"notes":5})");
    sandbox.manifest().setStatus(404);
    auto res = manifest(sandbox);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->body, R"({"notes":5})");
}

TEST_F(SandboxTest, EndpointsAndClientFilePointHere) {
    const std::string base = sandbox.baseUrl();
    EXPECT_EQ(base, "http://127.0.0.1:" + std::to_string(sandbox.port()));
    const auto endpoints =
        QJsonDocument::fromJson(QByteArray::fromStdString(sandbox.endpointsJson())).object();
    EXPECT_EQ(endpoints["googleAuth"].toString().toStdString(), base + "/o/oauth2/v2/auth");
    EXPECT_EQ(endpoints["googleToken"].toString().toStdString(), base + "/token");
    // These services get the bare base address, without a path or a closing slash, whereas the two
    // sign-in entries above are complete addresses.
    for (const char* key :
         {"reporting", "androidPublisher", "storage", "admob", "playStore", "appStoreConnectApi", "appStore",
          "appStoreConnectWeb", "playConsole", "cloudConsole", "productSite"})
        EXPECT_EQ(endpoints[key].toString().toStdString(), base) << key;

    // The client file nests its fields under "installed", the layout Google uses for desktop
    // clients. Its redirect address has no port, although the flow accepts loopback addresses with
    // one.
    const auto installed = QJsonDocument::fromJson(QByteArray::fromStdString(sandbox.clientJson()))
                               .object()["installed"]
                               .toObject();
    EXPECT_EQ(installed["client_id"].toString().toStdString(), sandbox::OAuthService::clientId());
    EXPECT_EQ(installed["client_secret"].toString().toStdString(), sandbox::OAuthService::clientSecret());
    EXPECT_EQ(installed["token_uri"].toString().toStdString(), base + "/token");
    EXPECT_EQ(installed["redirect_uris"].toArray().first().toString(), "http://localhost");
}

} // namespace
