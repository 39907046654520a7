/*
 * Runs AppStoreSource over HTTP against the sandbox's App Store Connect and checks what it makes
 * of good, refused and odd answers. AscFixture holds the server, an issued key, the HTTP client
 * and a clock offset, and builds sources from them. A test queues a fault for a path and then
 * awaits a call; the tests count on such a fault serving one request, after which the sandbox
 * answers for itself again. Refusals by the server surface as AscError, which ascErrorOf turns
 * into a value, while content that cannot be read surfaces as FormatError.
 */
#include "appstore/AppStoreSource.h"
#include "core/Errors.h"
#include "net/NetworkClient.h"
#include "sandbox/Sandbox.h"
#include "support/ScopedLang.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The sandbox's App Store Connect with a key it issued, and a source whose clock the test sets.
struct AscFixture {
    Sandbox sandbox;
    sandbox::AppStoreKey key;
    NetworkClient http;
    std::int64_t clockShift = 0; // microseconds added to the real clock

    // ASSERT cannot be used in a constructor, so a sandbox that fails to start is recorded and the
    // test runs on.
    AscFixture() {
        EXPECT_TRUE(sandbox.start());
        key = sandbox.appStore().issueKey();
    }
    // The client is closed while the sandbox still exists, since members are destroyed only after
    // this body, in reverse order of declaration.
    ~AscFixture() {
        http.close();
        releaseClosedClients();
    }

    // Filled by position, so the order must stay that of the fields in AscCredentials: issuer, key
    // id, .p8 text, vendor.
    AscCredentials credentials() const { return {key.issuer, key.keyId, key.p8, key.vendor}; }
    // The clock captures the fixture and reads clockShift at each call, so a shift set later also
    // reaches a source already made. The fixture must outlive the source.
    AppStoreSource source(const AscCredentials& c) {
        return AppStoreSource(http, c, sandbox.baseUrl(),
                              [this] { return DateTime::now().addMicros(clockShift); });
    }
    AppStoreSource source() { return source(credentials()); }
};

// Returns nothing when the task succeeds, and drops the task's result. An exception that is not an
// AscError passes through and fails the test.
template <class T> std::optional<AscError> ascErrorOf(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
    } catch (const AscError& e) {
        return e;
    }
    return std::nullopt;
}

const std::string kLumenNotes = "1488102231";
const std::string kQuietTimer = "1570442396";

} // namespace

TEST(AppStoreSource, ReadsAppsVersionsAndReviews) {
    AscFixture f;
    AppStoreSource source = f.source();

    std::vector<AscApp> expected;
    for (const auto& a : f.sandbox.appStore().apps())
        expected.push_back({a.id, a.name, a.bundleId});
    // The expected list comes from the sandbox itself, and comparing vectors checks the order of
    // the apps too.
    EXPECT_EQ(await(source.apps()), expected);

    EXPECT_EQ(await(source.versions(kLumenNotes)),
              (std::vector<AscVersion>{{"2.4.0", "PREPARE_FOR_SUBMISSION"},
                                       {"2.3.1", "READY_FOR_SALE"},
                                       {"2.3.0", "REPLACED_WITH_NEW_VERSION"}}));
    EXPECT_TRUE(await(source.versions(kQuietTimer)).empty());
    EXPECT_TRUE(await(source.versions("999")).empty()) << "an unknown app answers 404, read as no versions";

    const std::vector<Review> reviews = await(source.reviews(kLumenNotes));
    ASSERT_GE(reviews.size(), 5u);
    // The comparison is strict, so two reviews with the same time would fail here.
    for (size_t i = 1; i < reviews.size(); ++i)
        EXPECT_GT(reviews[i - 1].time(), reviews[i].time()) << "newest first";
    EXPECT_TRUE(reviews[0].time().utc);
    EXPECT_EQ(reviews[0].text(), "Exactly what I needed\nSimple, fast and no ads. Using it every day.");
    EXPECT_EQ(reviews[1].text(), "Works well on my iPad too.") << "no title: the body alone";
    // The newline that joins title and body stays when the body is empty.
    EXPECT_EQ(reviews[4].text(), "Meh\n");
    EXPECT_FALSE(reviews[0].reply());
    EXPECT_FALSE(reviews[0].replyTime());
    EXPECT_EQ(reviews[1].reply(), "Thank you for the feedback! We're on it.");
    ASSERT_TRUE(reviews[1].replyTime());
    EXPECT_GT(*reviews[1].replyTime(), reviews[1].time()) << "answered after it was written";
    EXPECT_TRUE(reviews[1].replyTime()->utc);
    EXPECT_TRUE(reviews[0].language() && reviews[0].language()->size() == 3);
    EXPECT_GE(reviews[0].stars(), 1);
    EXPECT_FALSE(reviews[0].author().empty());
    // Versions and reviews were read below the same path, yet one request is expected: count takes
    // the exact path, countUnder a prefix.
    EXPECT_EQ(f.sandbox.requests().count("/v1/apps"), 1);
}

TEST(AppStoreSource, ReplyShowsUpWithTheReview) {
    AscFixture f;
    AppStoreSource source = f.source();
    // The id is copied out, because the vector it comes from is gone at the end of the statement.
    const std::string id = await(source.reviews(kLumenNotes))[0].id();
    await(source.reply(id, "Glad it helps — thank you!"));
    EXPECT_EQ(f.sandbox.appStore().reviewResponses().at(id), "Glad it helps — thank you!");
    EXPECT_EQ(await(source.reviews(kLumenNotes))[0].reply(), "Glad it helps — thank you!");

    // A refused reply carries the whole body, as the server sent it.
    const std::string body = R"({"errors":[{"status":"409","detail":"too long"}]})";
    f.sandbox.faults().add({.pathPrefix = "/v1/customerReviewResponses", .status = 409, .body = body});
    const auto error = ascErrorOf(source.reply(id, "again"));
    ASSERT_TRUE(error);
    // The JSON stays whole in the text; its detail field is not picked out here.
    EXPECT_EQ(error->text(), "App Store Connect HTTP 409: " + body);
    // The queued 409 is spent by now, so this refusal is the sandbox's own.
    EXPECT_TRUE(ascErrorOf(source.reply("no-such-review", "hi"))) << "an unknown review is refused";
}

TEST(AppStoreSource, SalesDaysAreGzipReportsOfDownloads) {
    AscFixture f;
    AppStoreSource source = f.source();
    const QDate yesterday = QDateTime::currentDateTimeUtc().date().addDays(-1);
    const auto sales = await(source.salesDay(yesterday));
    ASSERT_TRUE(sales);
    std::int64_t lumen = 0;
    // Every row must belong to one of the two apps with downloads; a row of another kind that
    // slipped through would show up by its id. The sum then makes sure that Lumen Notes is among
    // them.
    for (const IosSale& s : *sales) {
        EXPECT_GT(s.units, 0);
        EXPECT_EQ(s.country.size(), 2u);
        EXPECT_TRUE(s.appleId == kLumenNotes || s.appleId == "1539001842") << s.appleId << " is no download";
        if (s.appleId == kLumenNotes) lumen += s.units;
    }
    EXPECT_GT(lumen, 0);

    // Two days after yesterday is tomorrow, for which no report can exist. A missing report is an
    // empty result, not an error.
    EXPECT_FALSE(await(source.salesDay(yesterday.addDays(2)))) << "no report yet: 404";
    AscCredentials noVendor = f.credentials();
    noVendor.vendor.clear();
    // Taken before the call, because the earlier calls have already been counted.
    const int asked = f.sandbox.requests().count("/v1/salesReports");
    EXPECT_FALSE(await(f.source(noVendor).salesDay(yesterday)));
    EXPECT_EQ(f.sandbox.requests().count("/v1/salesReports"), asked)
        << "nothing asked without a vendor number";

    AscCredentials otherVendor = f.credentials();
    otherVendor.vendor = "123";
    // A wrong vendor number is sent and refused with an error, unlike an empty one, which ends the
    // call without a request.
    const auto refused = ascErrorOf(f.source(otherVendor).salesDay(yesterday));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status(), 400);

    // The status is 200, so the failure lies in unpacking the body and is a FormatError rather
    // than an AscError.
    f.sandbox.faults().add({.pathPrefix = "/v1/salesReports", .status = 200, .body = "plain text, not gzip"});
    EXPECT_THROW(await(source.salesDay(yesterday)), FormatError);
}

TEST(AppStoreSource, RefusedTokensAndErrorAnswersBecomeAscErrors) {
    AscFixture f;
    const std::string unauthorised = "App Store Connect HTTP 401: Provide a properly configured and signed "
                                     "bearer token, and make sure that it "
                                     "has not expired. Learn more about Generating Tokens for API Requests "
                                     "https://developer.apple.com/go/?id=api-generating-tokens";

    // The shift is -1,200,000,000 microseconds. A token issued 20 minutes ago that ran out one
    // minute ago lived for 19 minutes.
    f.clockShift = -20 * 60 * 1'000'000LL; // the token ran out a minute ago
    auto expired = ascErrorOf(f.source().apps());
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status(), 401);
    EXPECT_EQ(expired->text(), unauthorised);
    // Sources made from here on share the same offset, and would be refused for their age if it
    // stayed.
    f.clockShift = 0;

    AscCredentials forged = f.credentials();
    forged.p8 = f.sandbox.appStore().issueKey().p8; // a real key, but not the one of this key id
    auto wrongKey = ascErrorOf(f.source(forged).apps());
    ASSERT_TRUE(wrongKey);
    EXPECT_EQ(wrongKey->text(), unauthorised);

    AppStoreSource source = f.source();
    f.sandbox.faults().add({.pathPrefix = "/v1/apps", .status = 500, .body = "upstream exploded"});
    auto plain = ascErrorOf(source.apps());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status(), 500);
    EXPECT_EQ(plain->detail(), "upstream exploded");

    f.sandbox.faults().add({.pathPrefix = "/v1/apps", .status = 429});
    auto limited = ascErrorOf(source.apps());
    ASSERT_TRUE(limited);
    // rfind with position 0 matches only at the start, so the result 0 means that the detail
    // begins with this text.
    EXPECT_EQ(limited->detail().rfind("We've received too many requests", 0), 0u) << limited->detail();

    f.sandbox.faults().add({.pathPrefix = "/v1/apps", .malformed = true});
    EXPECT_THROW(await(source.apps()), FormatError);

    EXPECT_NO_THROW(await(source.apps())) << "the same source works once the faults are gone";
    f.sandbox.appStore().revokeKey(f.key.keyId);
    // The source has just succeeded with this key, so the refusal comes from the sandbox having
    // dropped it.
    const auto revoked = ascErrorOf(source.apps());
    ASSERT_TRUE(revoked);
    EXPECT_EQ(revoked->status(), 401);
}

TEST(AppStoreSource, ABadKeyFailsTheFirstRequestBeforeItIsSent) {
    // The message compared below depends on the interface language.
    const ScopedLang lang(AppLang::en);
    AscFixture f;
    AscCredentials bad = f.credentials();
    bad.p8 = "{\"not\":\"a key\"}";
    // A try block instead of EXPECT_THROW, because the text of the exception is checked as well.
    try {
        await(f.source(bad).apps());
        ADD_FAILURE() << "a request went out without a key";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.text(), "Couldn't read the .p8 file (not PEM).");
    }
    // No request at all arrived, so the key is parsed before anything is sent.
    EXPECT_EQ(f.sandbox.requests().countUnder("/v1/"), 0);
}

TEST(AppStoreSource, AnswersAreReadFieldByField) {
    AscFixture f;
    AppStoreSource source = f.source();
    // Queues one successful answer with the given body for the next request under the path.
    const auto answer = [&f](const std::string& path, const std::string& body) {
        f.sandbox.faults().add({.pathPrefix = path, .status = 200, .body = body});
    };

    answer("/v1/apps",
           R"({"data":[{"type":"apps","id":"7"},{"id":"8","attributes":{"name":null,"bundleId":"b"}}]})");
    // A name that is missing or null becomes "?", a missing bundle id an empty string.
    EXPECT_EQ(await(source.apps()), (std::vector<AscApp>{{"7", "?", ""}, {"8", "?", "b"}}));
    answer("/v1/apps", R"({"links":{}})");
    EXPECT_TRUE(await(source.apps()).empty());

    answer("/v1/apps/7/appStoreVersions",
           R"({"data":[{"attributes":{"versionString":"1.0","appStoreState":"READY_FOR_SALE",)"
           R"("createdDate":"2024-01-01T00:00:00-08:00"}},)"
           R"({"attributes":{"versionString":2,"createdDate":"2025-01-01T00:00:00-08:00"}},)"
           R"({"attributes":{"appStoreState":"PREPARE_FOR_SUBMISSION"}}]})");
    // The numeric version 2 is read as the text "2" and a missing one as "?". After the undated
    // version come 2025 and then 2024, newest first.
    EXPECT_EQ(
        await(source.versions("7")),
        (std::vector<AscVersion>{{"?", "PREPARE_FOR_SUBMISSION"}, {"2", ""}, {"1.0", "READY_FOR_SALE"}}))
        << "a version without a date sorts first";

    answer("/v1/apps/7/customerReviews",
           R"({"data":[{"id":"a","attributes":{"rating":4.7,"title":"","body":"",)"
           R"("createdDate":"2025-03-07T10:00:00-08:00"},)"
           R"("relationships":{"response":{"data":{"type":"customerReviewResponses","id":"gone"}}}},)"
           R"({"id":"b","attributes":{"title":"Only a title","createdDate":"yesterday"},)"
           R"("relationships":{"response":{"data":{"type":"customerReviewResponses","id":"r1"}}}}],)"
           R"("included":[{"type":"customerReviewResponses","id":"r1","attributes":{"responseBody":"Thanks",)"
           R"("lastModifiedDate":"2025-03-08T09:30:00-08:00"}},)"
           R"({"type":"somethingElse","id":"gone","attributes":{"responseBody":"not a response"}}]})");
    const auto reviews = await(source.reviews("7"));
    ASSERT_EQ(reviews.size(), 2u);
    // The rating 4.7 is cut to 4, not rounded to 5.
    EXPECT_EQ(reviews[0].stars(), 4);
    EXPECT_EQ(reviews[0].text(), "");
    // 10:00 at -08:00 is 18:00 UTC on 7 March 2025, 1,741,370,400 seconds after the epoch.
    EXPECT_EQ(reviews[0].time(), DateTime::fromUtcMicros(1'741'370'400'000'000));
    // An included entry does have the id "gone", but with another type: a response is matched by
    // type and id together.
    EXPECT_FALSE(reviews[0].reply()) << "its response is not among the included ones";
    EXPECT_FALSE(reviews[0].replyTime());
    EXPECT_FALSE(reviews[0].language());
    EXPECT_EQ(reviews[1].stars(), 0);
    EXPECT_EQ(reviews[1].author(), "");
    EXPECT_EQ(reviews[1].text(), "Only a title\n");
    // A creation date that cannot be read falls back to local midnight of 1 January 1970, whereas
    // an unreadable reply date is left empty.
    EXPECT_EQ(reviews[1].time(), DateTime::localMidnight(QDate(1970, 1, 1)));
    EXPECT_EQ(reviews[1].reply(), "Thanks");
    EXPECT_EQ(reviews[1].replyTime(), DateTime::fromUtcMicros(1'741'455'000'000'000));

    answer("/v1/apps/7/customerReviews",
           R"({"data":[{"id":"c","relationships":{"response":{"data":{"id":"r2"}}}}],"included":[)"
           R"({"type":"customerReviewResponses","id":"r2",)"
           R"("attributes":{"responseBody":"Ok","lastModifiedDate":"soon"}}]})");
    const auto undated = await(source.reviews("7"));
    ASSERT_EQ(undated.size(), 1u);
    // The reference to r2 carries no type, and the response is found all the same.
    EXPECT_EQ(undated[0].reply(), "Ok");
    EXPECT_FALSE(undated[0].replyTime()) << "a date that does not read";

    // The id is the one field of a review that these answers cannot leave out; rating, title,
    // author and dates have fallbacks.
    answer("/v1/apps/7/customerReviews", R"({"data":[{"attributes":{"rating":5}}]})");
    EXPECT_THROW(await(source.reviews("7")), FormatError) << "a review without an id";
    answer("/v1/apps/7/customerReviews", R"([1,2])");
    EXPECT_THROW(await(source.reviews("7")), FormatError) << "an answer that is no object";
}
