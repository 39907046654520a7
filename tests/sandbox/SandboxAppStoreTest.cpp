#include "sandbox/Sandbox.h"
#include "sandbox/SandboxData.h"
#include "sandbox/Wire.h"

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zlib.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <gtest/gtest.h>

namespace {

std::int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// An ES256 signature in JWS form made with OpenSSL's own (random-nonce) signer.
std::string sign(const std::string& pem, const std::string& input) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::size_t length = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key);
    EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    std::string der(length, '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(der.data()), &length,
                   reinterpret_cast<const unsigned char*>(input.data()), input.size());
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(length));
    std::string raw(64, '\0');
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), reinterpret_cast<unsigned char*>(raw.data()), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
    ECDSA_SIG_free(sig);
    return raw;
}

struct Claims {
    std::string alg = "ES256";
    std::string kid;
    std::string iss;
    std::int64_t iat = nowSeconds();
    std::int64_t life = 1140;
    std::string aud = "appstoreconnect-v1";
};

std::string token(const Claims& c, const std::string& pem) {
    const std::string input =
        sandbox::base64Url(R"({"alg":")" + c.alg + R"(","kid":")" + c.kid + R"(","typ":"JWT"})") + "." +
        sandbox::base64Url(R"({"iss":")" + c.iss + R"(","iat":)" + std::to_string(c.iat) + R"(,"exp":)" +
                           std::to_string(c.iat + c.life) + R"(,"aud":")" + c.aud + R"("})");
    return input + "." + sandbox::base64Url(sign(pem, input));
}

std::string gunzip(const std::string& gz) {
    z_stream s{};
    inflateInit2(&s, 16 + MAX_WBITS);
    std::string out(1 << 20, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    s.avail_in = static_cast<uInt>(gz.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&s, Z_FINISH);
    out.resize(s.total_out);
    inflateEnd(&s);
    return status == Z_STREAM_END ? out : std::string();
}

QJsonObject json(const httplib::Result& res) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
}

// The sandbox with one issued key and a valid token for it.
class SandboxAppStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sandbox.start());
        key = sandbox.appStore().issueKey();
        claims.kid = key.keyId;
        claims.iss = key.issuer;
    }
    httplib::Result get(const std::string& path, const std::string& jwt) const {
        httplib::Client c("127.0.0.1", sandbox.port());
        return c.Get(path, {{"Authorization", "Bearer " + jwt}});
    }
    httplib::Result get(const std::string& path) const { return get(path, token(claims, key.p8)); }

    Sandbox sandbox;
    sandbox::AppStoreKey key;
    Claims claims;
};

const std::string kYesterdaysReport =
    "/v1/salesReports?filter[frequency]=DAILY&filter[reportType]=SALES"
    "&filter[reportSubType]=SUMMARY&filter[version]=1_0&filter[vendorNumber]=";

} // namespace

TEST_F(SandboxAppStoreTest, IssuedKeysArePkcs8P256) {
    EXPECT_EQ(key.p8.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
    BIO* bio = BIO_new_mem_buf(key.p8.data(), static_cast<int>(key.p8.size()));
    EVP_PKEY* parsed = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_TRUE(parsed);
    char group[32] = {};
    EVP_PKEY_get_group_name(parsed, group, sizeof group, nullptr);
    EXPECT_STREQ(group, "prime256v1");
    EVP_PKEY_free(parsed);
    EXPECT_EQ(key.keyId.size(), 10u);
    EXPECT_EQ(key.issuer.size(), 36u);
    EXPECT_EQ(key.vendor, sandbox::AppStoreService::vendorNumber());
    EXPECT_NE(sandbox.appStore().issueKey().keyId, key.keyId);
}

TEST_F(SandboxAppStoreTest, OnlyLiveTokensSignedWithTheIssuedKeyPass) {
    ASSERT_EQ(get("/v1/apps")->status, 200);
    const std::string otherKey = sandbox.appStore().issueKey().p8;
    auto expired = claims;
    expired.iat -= 1200;
    auto tooLong = claims;
    tooLong.life = 3600;
    auto otherIssuer = claims;
    otherIssuer.iss = "someone-else";
    auto otherAudience = claims;
    otherAudience.aud = "appstoreconnect-v2";
    auto unknownKey = claims;
    unknownKey.kid = "ZZZZZZZZZZ";
    auto rsa = claims;
    rsa.alg = "RS256";
    const std::string good = token(claims, key.p8);
    const std::pair<const char*, std::string> refused[] = {
        {"expired", token(expired, key.p8)},
        {"lives over 20 minutes", token(tooLong, key.p8)},
        {"other issuer", token(otherIssuer, key.p8)},
        {"other audience", token(otherAudience, key.p8)},
        {"unknown key id", token(unknownKey, key.p8)},
        {"other algorithm", token(rsa, key.p8)},
        {"signed with another key", token(claims, otherKey)},
        {"padded segments", good + "=="},
        {"signature cut off", good.substr(0, good.size() - 4)},
        {"no signature", good.substr(0, good.rfind('.') + 1)},
        {"nothing", ""},
    };
    for (const auto& [why, jwt] : refused) {
        SCOPED_TRACE(why);
        const auto res = get("/v1/apps", jwt);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
        const QJsonObject error = json(res)["errors"].toArray()[0].toObject();
        EXPECT_EQ(error["status"].toString(), "401");
        EXPECT_EQ(error["code"].toString(), "NOT_AUTHORIZED");
        EXPECT_TRUE(
            error["detail"].toString().startsWith("Provide a properly configured and signed bearer token"));
    }
    sandbox.appStore().revokeKey(key.keyId);
    EXPECT_EQ(get("/v1/apps")->status, 401);
}

TEST_F(SandboxAppStoreTest, AppsVersionsAndReviewsFollowTheApiShapes) {
    const QJsonArray apps = json(get("/v1/apps?fields[apps]=name,bundleId&limit=200"))["data"].toArray();
    ASSERT_EQ(apps.size(), static_cast<int>(sandbox.appStore().apps().size()));
    const QJsonObject first = apps[0].toObject();
    EXPECT_EQ(first["type"].toString(), "apps");
    EXPECT_EQ(first["attributes"].toObject().keys(), (QStringList{"bundleId", "name"}));
    const std::string id = first["id"].toString().toStdString();

    const QJsonArray versions = json(get("/v1/apps/" + id + "/appStoreVersions"))["data"].toArray();
    ASSERT_FALSE(versions.isEmpty());
    EXPECT_FALSE(versions[0].toObject()["attributes"].toObject()["createdDate"].toString().isEmpty());

    const auto unknown = get("/v1/apps/42/appStoreVersions");
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(json(unknown)["errors"].toArray()[0].toObject()["code"].toString(), "NOT_FOUND");

    const QJsonObject withResponses =
        json(get("/v1/apps/" + id + "/customerReviews?sort=-createdDate&include=response"));
    const QJsonArray reviews = withResponses["data"].toArray();
    ASSERT_FALSE(reviews.isEmpty());
    const QJsonArray included = withResponses["included"].toArray();
    ASSERT_FALSE(included.isEmpty());
    int answered = 0;
    for (const auto& r : reviews) {
        const QJsonValue response = r.toObject()["relationships"].toObject()["response"].toObject()["data"];
        if (!response.isObject()) continue;
        ++answered;
        EXPECT_EQ(response.toObject()["type"].toString(), "customerReviewResponses");
    }
    EXPECT_EQ(answered, included.size());
    EXPECT_FALSE(json(get("/v1/apps/" + id + "/customerReviews")).contains("included"));
    EXPECT_EQ(get("/v1/apps/" + id + "/customerReviews?limit=500")->status, 400);
}

TEST_F(SandboxAppStoreTest, SalesReportsAreGzipTablesOfPastDays) {
    const auto day = [](int back) { return sandbox::isoDay(sandbox::today() - std::chrono::days(back)); };
    const auto res = get(kYesterdaysReport + key.vendor + "&filter[reportDate]=" + day(1));
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/a-gzip");
    const std::string text = gunzip(res->body);
    ASSERT_FALSE(text.empty()) << "not gzip";
    const std::string header = text.substr(0, text.find('\n'));
    EXPECT_EQ(
        header.rfind("Provider\tProvider Country\tSKU\tDeveloper\tTitle\tVersion\tProduct Type Identifier\t"
                     "Units\t",
                     0),
        0u);
    EXPECT_NE(header.find("\tApple Identifier\t"), std::string::npos);
    EXPECT_NE(text.find("\t1F\t"), std::string::npos);
    EXPECT_NE(text.find("\t7F\t"), std::string::npos) << "updates are listed too, for clients to leave out";

    EXPECT_EQ(get(kYesterdaysReport + key.vendor + "&filter[reportDate]=" + day(0))->status, 404);
    EXPECT_EQ(get(kYesterdaysReport + "1&filter[reportDate]=" + day(1))->status, 400);
    EXPECT_EQ(get(kYesterdaysReport + key.vendor + "&filter[reportDate]=2025-02-30")->status, 400);
}

TEST_F(SandboxAppStoreTest, ResponsesAreStoredAndShownWithTheirReview) {
    const std::string app = sandbox.appStore().apps()[0].id;
    const QJsonArray reviews = json(get("/v1/apps/" + app + "/customerReviews"))["data"].toArray();
    const std::string review = reviews[0].toObject()["id"].toString().toStdString();
    httplib::Client c("127.0.0.1", sandbox.port());
    const httplib::Headers auth = {{"Authorization", "Bearer " + token(claims, key.p8)}};
    const auto respond = [&](const std::string& id, const std::string& text) {
        return c.Post("/v1/customerReviewResponses", auth,
                      R"({"data":{"type":"customerReviewResponses","attributes":{"responseBody":)" +
                          sandbox::jsonQuote(text) +
                          R"(},"relationships":{"review":{"data":{"type":"customerReviews","id":)" +
                          sandbox::jsonQuote(id) + "}}}}}",
                      "application/json");
    };
    EXPECT_EQ(respond(review, "Thanks!")->status, 201);
    EXPECT_EQ(sandbox.appStore().reviewResponses().at(review), "Thanks!");
    EXPECT_EQ(respond("nope", "Thanks!")->status, 404);
    EXPECT_EQ(respond(review, "")->status, 409);
    EXPECT_EQ(respond(review, std::string(5971, 'x'))->status, 409);

    const QJsonObject shown = json(get("/v1/apps/" + app + "/customerReviews?include=response"));
    EXPECT_EQ(shown["included"].toArray()[0].toObject()["attributes"].toObject()["responseBody"].toString(),
              "Thanks!");
}

TEST_F(SandboxAppStoreTest, AResponseIsReadOverwrittenAndDeletedByItsIds) {
    const std::string app = sandbox.appStore().apps()[0].id;
    // The app's reviews as listed with their responses.
    const auto listed = [&]() -> const QJsonArray {
        return json(get("/v1/apps/" + app + "/customerReviews?include=response"))["data"].toArray();
    };
    const auto responseOf = [](const QJsonValue& review) -> const QJsonValue {
        return review["relationships"]["response"]["data"];
    };
    // The catalogue's second review is answered.
    const QJsonObject answered = listed()[1].toObject();
    const std::string review = answered["id"].toString().toStdString();
    const std::string responseId = responseOf(answered)["id"].toString().toStdString();
    ASSERT_FALSE(responseId.empty());
    const std::string path = "/v1/customerReviews/" + review + "/response";
    httplib::Client c("127.0.0.1", sandbox.port());
    const httplib::Headers auth = {{"Authorization", "Bearer " + token(claims, key.p8)}};
    const auto respond = [&](const std::string& text) {
        return c.Post("/v1/customerReviewResponses", auth,
                      R"({"data":{"type":"customerReviewResponses","attributes":{"responseBody":)" +
                          sandbox::jsonQuote(text) +
                          R"(},"relationships":{"review":{"data":{"type":"customerReviews","id":)" +
                          sandbox::jsonQuote(review) + "}}}}}",
                      "application/json");
    };
    const auto modified = [](const QJsonObject& response) {
        return QDateTime::fromString(response["attributes"]["lastModifiedDate"].toString(), Qt::ISODate);
    };

    const QJsonObject first = json(get(path))["data"].toObject();
    EXPECT_EQ(first["type"].toString(), "customerReviewResponses");
    EXPECT_EQ(first["id"].toString().toStdString(), responseId);
    EXPECT_EQ(first["attributes"]["responseBody"].toString(), "Thank you for the feedback! We're on it.");
    EXPECT_EQ(first["relationships"]["review"]["data"]["id"].toString().toStdString(), review);
    ASSERT_TRUE(modified(first).isValid());

    // Posting again overwrites the response in place and dates it now.
    ASSERT_EQ(respond("Fixed in 2.4!")->status, 201);
    const QJsonObject second = json(get(path))["data"].toObject();
    EXPECT_EQ(second["id"].toString().toStdString(), responseId);
    EXPECT_EQ(second["attributes"]["responseBody"].toString(), "Fixed in 2.4!");
    EXPECT_GT(modified(second), modified(first));
    const QJsonObject some = json(get(path + "?fields[customerReviewResponses]=responseBody"));
    EXPECT_EQ(some["data"]["attributes"].toObject().keys(), QStringList{"responseBody"});

    // A fault on the route answers in Apple's form and deletes nothing.
    sandbox.faults().add({.pathPrefix = "/v1/customerReviewResponses/", .status = 500});
    const auto faulted = c.Delete("/v1/customerReviewResponses/" + responseId, auth);
    EXPECT_EQ(faulted->status, 500);
    EXPECT_EQ(json(faulted)["errors"].toArray()[0].toObject()["status"].toString(), "500");
    EXPECT_EQ(get(path)->status, 200);

    const auto deleted = c.Delete("/v1/customerReviewResponses/" + responseId, auth);
    EXPECT_EQ(deleted->status, 204);
    EXPECT_TRUE(deleted->body.empty());
    EXPECT_EQ(get(path)->status, 404);
    EXPECT_EQ(c.Delete("/v1/customerReviewResponses/" + responseId, auth)->status, 404);
    EXPECT_FALSE(sandbox.appStore().reviewResponses().count(review));
    EXPECT_TRUE(responseOf(listed()[1]).isNull());

    // A response after the delete is a new one.
    ASSERT_EQ(respond("Back again")->status, 201);
    const QJsonObject third = json(get(path))["data"].toObject();
    EXPECT_NE(third["id"].toString().toStdString(), responseId);
    EXPECT_EQ(third["attributes"]["responseBody"].toString(), "Back again");
    EXPECT_EQ(responseOf(listed()[1])["id"], third["id"]);

    EXPECT_EQ(
        get("/v1/customerReviews/" + listed()[0].toObject()["id"].toString().toStdString() + "/response")
            ->status,
        404)
        << "an unanswered review";
    EXPECT_EQ(get("/v1/customerReviews/nope/response")->status, 404);
}

TEST_F(SandboxAppStoreTest, ResponseRoutesTakeOnlyLiveTokens) {
    struct Case {
        const char* method;
        std::string path;
    };
    const std::string review =
        json(get("/v1/apps/" + sandbox.appStore().apps()[0].id + "/customerReviews"))["data"]
            .toArray()[1]
            .toObject()["id"]
            .toString()
            .toStdString();
    const Case cases[] = {
        {"GET", "/v1/customerReviews/" + review + "/response"},
        {"DELETE", "/v1/customerReviewResponses/resp-" + review},
        {"POST", "/v1/customerReviewResponses"},
    };
    auto expired = claims;
    expired.iat -= 1200;
    httplib::Client c("127.0.0.1", sandbox.port());
    for (const auto& test : cases) {
        for (const std::string& header : {std::string(), "Bearer " + token(expired, key.p8)}) {
            SCOPED_TRACE(std::string(test.method) + " " + test.path + " with '" + header.substr(0, 12) + "'");
            const httplib::Headers headers =
                header.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", header}};
            const std::string method = test.method;
            const auto res = method == "GET"      ? c.Get(test.path, headers)
                             : method == "DELETE" ? c.Delete(test.path, headers)
                                                  : c.Post(test.path, headers, "{}", "application/json");
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 401);
            EXPECT_EQ(json(res)["errors"].toArray()[0].toObject()["code"].toString(), "NOT_AUTHORIZED");
        }
    }
    EXPECT_EQ(get("/v1/customerReviews/" + review + "/response")->status, 200) << "still there";
}
