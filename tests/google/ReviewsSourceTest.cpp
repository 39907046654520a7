/*
 * Checks how Google Play review JSON becomes `Review` values and how those reviews are fetched
 * page by page and answered. The conversion tests hand JSON text straight to `fromApi`, which has
 * three outcomes: a review, nothing for an entry that is no usable review, or a `FormatError` for
 * JSON of the wrong shape. The fixture's tests queue canned answers in a `FakeHttp`, run a
 * `ReviewsSource` call to its end with `await`, then look at the result or at the requests the
 * fake recorded.
 */
#include "google/ReviewsSource.h"

#include "support/FakeHttp.h"
#include "support/TestSupport.h"

#include <QUrlQuery>

namespace {

// Canned answers are matched by method and path without the query, so requests for different pages
// share the key `kList`.
const std::string kReviews = "/androidpublisher/v3/applications/com.a/reviews";
const std::string kList = "GET " + kReviews;

// The order of the members matters: `api` is built on `http` and `source` on `api`, and members
// are initialised in the order they are declared.
struct Reviews : ::testing::Test {
    FakeHttp http;
    GoogleApiClient api{http, "https://publisher.test"};
    ReviewsSource source{api};
};

std::optional<Review> convert(const std::string& text) {
    const JsonDocument doc(QByteArray::fromStdString(text));
    return ReviewsSource::fromApi(doc.root());
}

// The seconds are a quoted string, the usual JSON form of a 64-bit integer. The id goes in
// unescaped, so it must hold no quotes or backslashes.
std::string apiReview(const std::string& id, std::int64_t seconds) {
    return R"({"reviewId":")" + id +
           R"(","authorName":"A","comments":[{"userComment":{"text":"t",)"
           R"("lastModified":{"seconds":")" +
           std::to_string(seconds) + R"(","nanos":5},"starRating":4}}]})";
}

// Ids count up from `from` while times fall by a second per review, so consecutive pages continue
// one newest-first list: `page(200, 37, "")` starts with r200 at 1'699'999'800. An empty `next`
// still writes the token field, as an empty string. `totalResults` counts this page alone.
std::string page(int from, int count, const std::string& next) {
    std::string out = R"({"reviews":[)";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + apiReview("r" + std::to_string(from + i), 1'700'000'000 - from - i);
    return out + R"(],"tokenPagination":{"nextPageToken":")" + next + R"("},"pageInfo":{"totalResults":)" +
           std::to_string(count) + "}}";
}

std::vector<std::string> ids(const std::vector<Review>& reviews) {
    std::vector<std::string> out;
    for (const auto& r : reviews)
        out.push_back(r.id());
    return out;
}

} // namespace

TEST(ReviewsFromApi, FullReviewWithReply) {
    // The raw string needs its `j` delimiter because the product name ends in `)"`, which would
    // close a plain one. The `\t` and `\n` in it are JSON escapes, decoded by the parser.
    const auto r = convert(R"j({"reviewId":"gp:AOqp","authorName":"Ayşe Y.","comments":[
        {"userComment":{"text":"\tGreat app \n","lastModified":{"seconds":"1741170000","nanos":123000000},
          "starRating":5,"reviewerLanguage":"tr","device":"a5y17lte","androidOsVersion":28,"appVersionCode":41,
          "appVersionName":"4.1.0","deviceMetadata":{"productName":"Galaxy A5 (2017)","manufacturer":"Samsung"}}},
        {"developerComment":{"text":"Teşekkürler!","lastModified":{"seconds":"1741180000"}}}]})j");
    ASSERT_TRUE(r);
    ReviewFields want;
    want.id = "gp:AOqp";
    want.author = "Ayşe Y.";
    want.stars = 5;
    // The white space around the text is trimmed.
    want.text = "Great app";
    // The 123 ms given in `nanos` are dropped: the time is the whole seconds times 1'000'000.
    want.time = DateTime::localFromMicros(1'741'170'000'000'000);
    want.language = "tr";
    want.appVersion = "4.1.0";
    // The product name wins over the device's code name `a5y17lte`.
    want.device = "Galaxy A5 (2017)";
    want.reply = "Teşekkürler!";
    want.replyTime = DateTime::localFromMicros(1'741'180'000'000'000);
    EXPECT_EQ(*r, want);
    EXPECT_FALSE(r->time().utc);
}

TEST(ReviewsFromApi, FieldRules) {
    const std::string comment = R"("comments":[{"userComment":{"text":"x"}}])";
    struct Case {
        const char* name;
        std::string json;
        std::function<void(const Review&)> check;
    };
    // Each case leaves out or bends one thing. A bad date is forgiven rather than refused: "17.5"
    // is no integer, and 9223372036854775807 seconds would overflow 64 bits once turned into
    // microseconds, so both give time 0.
    const Case cases[] = {
        {"blank author", R"({"reviewId":"1","authorName":"   ",)" + comment + "}",
         [](const Review& r) { EXPECT_EQ(r.author(), "Anonim"); }},
        {"missing author", R"({"reviewId":"1",)" + comment + "}",
         [](const Review& r) { EXPECT_EQ(r.author(), "Anonim"); }},
        {"author kept with its spaces", R"({"reviewId":"1","authorName":" Ann ",)" + comment + "}",
         [](const Review& r) { EXPECT_EQ(r.author(), " Ann "); }},
        {"defaults", R"({"reviewId":"1",)" + comment + "}",
         [](const Review& r) {
             // No rating reads as 0 stars and no date as the epoch, while the other missing fields
             // stay unset instead of becoming empty strings.
             EXPECT_EQ(r.stars(), 0);
             EXPECT_EQ(r.time(), DateTime::localFromMicros(0));
             EXPECT_FALSE(r.language());
             EXPECT_FALSE(r.appVersion());
             EXPECT_FALSE(r.device());
             EXPECT_FALSE(r.reply());
             EXPECT_FALSE(r.replyTime());
         }},
        {"missing text", R"({"reviewId":"1","comments":[{"userComment":{}}]})",
         [](const Review& r) { EXPECT_EQ(r.text(), ""); }},
        {"seconds not an integer",
         R"({"reviewId":"1","comments":[{"userComment":{"lastModified":{"seconds":"17.5"}}}]})",
         [](const Review& r) { EXPECT_EQ(r.time().us, 0); }},
        {"seconds as a number",
         R"({"reviewId":"1","comments":[{"userComment":{"lastModified":{"seconds":60}}}]})",
         [](const Review& r) { EXPECT_EQ(r.time().us, 60'000'000); }},
        {"seconds past any calendar",
         R"({"reviewId":"1","comments":[{"userComment":{"lastModified":{"seconds":"9223372036854775807"}}}]})",
         [](const Review& r) { EXPECT_EQ(r.time().us, 0); }},
        {"device without metadata", R"({"reviewId":"1","comments":[{"userComment":{"device":"hero2lte"}}]})",
         [](const Review& r) { EXPECT_EQ(r.device(), "hero2lte"); }},
        {"metadata without product name",
         R"({"reviewId":"1","comments":[{"userComment":{"device":"hero2lte","deviceMetadata":{}}}]})",
         [](const Review& r) { EXPECT_EQ(r.device(), "hero2lte"); }},
        {"first comments of each kind win",
         R"({"reviewId":"1","comments":[{"developerComment":{"text":"d1","lastModified":{"seconds":"5"}}},)"
         R"({"userComment":{"text":"u1"}},{"userComment":{"text":"u2"}},)"
         R"({"developerComment":{"text":"d2","lastModified":{"seconds":"9"}}}]})",
         [](const Review& r) {
             // The developer's comment comes first in this list, so the user's text is found by
             // its kind and not by its position.
             EXPECT_EQ(r.text(), "u1");
             EXPECT_EQ(r.reply(), "d1");
             EXPECT_EQ(r.replyTime(), DateTime::localFromMicros(5'000'000));
         }},
        {"reply without a date",
         R"({"reviewId":"1","comments":[{"userComment":{"text":"u"}},)"
         R"({"developerComment":{"text":"d","lastModified":{"seconds":"x"}}}]})",
         [](const Review& r) {
             EXPECT_EQ(r.reply(), "d");
             // Unlike the review's own time, an unreadable reply date stays unset and does not
             // become the epoch.
             EXPECT_FALSE(r.replyTime());
         }},
        {"a date without a reply text",
         R"({"reviewId":"1","comments":[{"userComment":{"text":"u"}},)"
         R"({"developerComment":{"lastModified":{"seconds":"5"}}}]})",
         [](const Review& r) {
             EXPECT_FALSE(r.reply());
             // A reply date is kept only together with a reply text.
             EXPECT_FALSE(r.replyTime());
         }},
    };
    for (const auto& c : cases) {
        const auto r = convert(c.json);
        ASSERT_TRUE(r) << c.name;
        // The checks don't know which case they serve, so the trace adds its name to their
        // failures.
        SCOPED_TRACE(c.name);
        c.check(*r);
    }
}

TEST(ReviewsFromApi, DroppedOrMalformed) {
    // An entry without an id, or without a user's comment, is skipped quietly; a null id counts as
    // missing.
    const char* dropped[] = {
        R"({"reviewId":"1","comments":[{"developerComment":{"text":"thanks"}}]})",
        R"({"reviewId":"1"})",
        R"({"reviewId":"1","comments":[]})",
        R"({"reviewId":null,"comments":[{"userComment":{"text":"x"}}]})",
        R"({"comments":[{"userComment":{"text":"x"}}]})",
    };
    for (const char* c : dropped)
        EXPECT_FALSE(convert(c)) << c;
    // A value of the wrong type throws, even where a missing one would do: the id 1 is a number,
    // the rating "5" a string, and 99999999999 does not fit in 32 bits.
    const char* malformed[] = {
        R"({"reviewId":"1","comments":{}})",
        R"({"reviewId":"1","comments":["x"]})",
        R"({"reviewId":"1","comments":[{"userComment":"x"}]})",
        R"({"reviewId":1,"comments":[{"userComment":{}}]})",
        R"({"reviewId":"1","comments":[{"userComment":{"starRating":"5"}}]})",
        R"({"reviewId":"1","comments":[{"userComment":{"starRating":99999999999}}]})",
        R"({"reviewId":"1","comments":[{"userComment":{"text":3}}]})",
        R"("review")",
    };
    for (const char* c : malformed)
        EXPECT_THROW(convert(c), FormatError) << c;
}

TEST_F(Reviews, PagesFollowTheTokenUntilItIsEmpty) {
    // Two answers under one key are served in the order they were queued. The token holds `+`, `/`
    // and `=`, which all have to be escaped in a query.
    http.on(kList, response(200, page(0, 200, "tok+en/2=")));
    http.on(kList, response(200, page(200, 37, "")));
    const auto reviews = await(source.recent("com.a"));

    // 200 + 37 reviews. This must stop the test on failure, as must the request count below,
    // because indexing follows.
    ASSERT_EQ(reviews.size(), 237u);
    for (size_t i = 0; i < reviews.size(); ++i)
        ASSERT_EQ(reviews[i].id(), "r" + std::to_string(i));
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[0].url.toString().toStdString(),
              "https://publisher.test/androidpublisher/v3/applications/com.a/reviews?maxResults=200");
    // Compared in encoded form, since a bare `+` in a query is commonly read as a space and would
    // change the token.
    EXPECT_EQ(http.requests[1].url.query(QUrl::FullyEncoded).toStdString(),
              "maxResults=200&token=tok%2Ben%2F2%3D");
}

TEST_F(Reviews, PagingEndsWithoutATokenAndDropsUnusableReviews) {
    const std::string unusable =
        R"({"reviewId":"only-reply","comments":[{"developerComment":{"text":"x"}}]})";
    // Here the token is absent rather than empty, which also ends the paging.
    http.on(kList, response(200, R"({"reviews":[)" + unusable + "," + apiReview("kept", 5) +
                                     R"(],"tokenPagination":{}})"));
    EXPECT_EQ(ids(await(source.recent("com.a"))), std::vector<std::string>{"kept"});

    // A fake of its own keeps this answer apart from the one queued above. A body without
    // `reviews` means an app with no reviews, not an error.
    FakeHttp empty;
    empty.on(kList, response(200, "{}"));
    GoogleApiClient emptyApi(empty, "https://publisher.test");
    EXPECT_TRUE(await(ReviewsSource(emptyApi).recent("com.a")).empty());
}

TEST_F(Reviews, FailureOnALaterPageFailsTheWholeRead) {
    // The first page is good, yet its 200 reviews must not be returned as if they were the whole
    // list.
    http.on(kList, response(200, page(0, 200, "next")));
    http.on(kList, response(500, R"({"error":{"code":500,"message":"Backend Error"}})"));
    try {
        await(source.recent("com.a"));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 500);
    }

    // The last body has no reviews but names a further page; that too ends in a `FormatError`, not
    // in endless paging.
    const char* malformed[] = {R"({"reviews":{}})", R"({"reviews":[1]})", "[]",
                               R"({"reviews":[],"tokenPagination":{"nextPageToken":7}})",
                               R"({"reviews":[],"tokenPagination":{"nextPageToken":"again"}})"};
    for (const char* body : malformed) {
        FakeHttp fake;
        fake.on(kList, response(200, body));
        GoogleApiClient a(fake, "https://publisher.test");
        EXPECT_THROW(await(ReviewsSource(a).recent("com.a")), FormatError) << body;
    }
}

TEST_F(Reviews, ReplyPostsTheTextUnchanged) {
    // The id's `:` and `/` are escaped as %3A and %2F: a bare slash would split the path, and the
    // only plain colon left is the one before `reply`.
    http.on("POST " + kReviews + "/gp%3AAO%2Fqp:reply",
            response(200, R"({"result":{"replyText":"x","lastEdited":{"seconds":"1"}}})"));
    await(source.reply("com.a", "gp:AO/qp", "Thanks! \"Fixed\" in 4.2\n"));
    ASSERT_EQ(http.requests.size(), 1u);
    const HttpRequest& r = http.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url.toString(QUrl::FullyEncoded).toStdString(),
              "https://publisher.test/androidpublisher/v3/applications/com.a/reviews/gp%3AAO%2Fqp:reply");
    // In this raw string `\"` and `\n` are two characters each, the JSON escapes of the quote and
    // the line end. The trailing line end is sent, not trimmed.
    EXPECT_EQ(r.body.toStdString(), R"({"replyText":"Thanks! \"Fixed\" in 4.2\n"})");

    http.on("POST " + kReviews + "/1:reply",
            response(403, R"({"error":{"code":403,"message":"The caller does not have permission"}})"));
    EXPECT_THROW(await(source.reply("com.a", "1", "x")), ApiError);
}
