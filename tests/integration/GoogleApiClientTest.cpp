/*
 * Checks GoogleApiClient against the sandbox, and the encoding of path segments. The client is
 * built on a signed-in HTTP client restored from a stored token; faults then turn the answers into
 * a refusal, a malformed body or a lost connection, which must surface as ApiError, FormatError
 * and TransportError.
 */
#include "google/GoogleApiClient.h"
#include "integration/SandboxFixture.h"
#include "net/PathSegment.h"

TEST(GoogleApiClient, JsonAnswersAndEveryKindOfFailure) {
    SandboxFixture f;
    f.importClient();
    f.storeRefreshToken();
    auto http = await(f.auth->restore());
    GoogleApiClient api(*http, f.sandbox.baseUrl());

    QUrlQuery query;
    query.addQueryItem("pageSize", "3");
    const JsonDocument page = await(api.get("/v1beta1/apps:search", query));
    simdjson::dom::array apps;
    // simdjson returns an error code that is true on failure, so false means the array was read.
    ASSERT_FALSE(page.root()["apps"].get_array().get(apps));
    EXPECT_EQ(apps.size(), 3u);

    f.sandbox.faults().add({.pathPrefix = "/v1beta1/",
                            .status = 403,
                            .body = R"({"error":{"code":403,"message":"The caller does not have permission",)"
                                    R"("status":"PERMISSION_DENIED"}})"});
    try {
        await(api.get("/v1beta1/apps:search"));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 403);
        EXPECT_EQ(e.detail(), "The caller does not have permission");
        EXPECT_EQ(e.text(), "HTTP 403 — The caller does not have permission");
    }
    f.sandbox.faults().add({.pathPrefix = "/v1beta1/", .malformed = true});
    EXPECT_THROW(await(api.get("/v1beta1/apps:search")), FormatError);
    f.sandbox.faults().add({.pathPrefix = "/v1beta1/", .drop = true});
    EXPECT_THROW(await(api.get("/v1beta1/apps:search")), TransportError);

    // The path doesn't exist in the sandbox, so its own 404 shows that these calls report refusals
    // as get() does.
    for (auto method : {"post", "remove", "media"}) {
        try {
            if (method == std::string("post")) await(api.post("/nowhere", "{}"));
            if (method == std::string("remove")) await(api.remove("/nowhere"));
            if (method == std::string("media")) await(api.media("/nowhere"));
            ADD_FAILURE() << method << ": no error";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 404) << method;
        }
    }
    http->close();
}

TEST(GoogleApiClient, PathSegmentsAreEncodedWhole) {
    EXPECT_EQ(pathSegment("pubsite_prod_1"), "pubsite_prod_1");
    // The slashes are encoded as well, so an object name with folders stays a single segment.
    EXPECT_EQ(pathSegment("stats/installs/installs_com.a_202503_overview.csv"),
              "stats%2Finstalls%2Finstalls_com.a_202503_overview.csv");
    // The ü is two bytes in UTF-8, C3 and BC, and each is encoded by itself.
    EXPECT_EQ(pathSegment("a b?#%&+ü"), "a%20b%3F%23%25%26%2B%C3%BC");
}
