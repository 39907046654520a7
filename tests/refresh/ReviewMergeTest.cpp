#include "refresh/ReviewMerge.h"

#include <gtest/gtest.h>

namespace {
Review review(std::string id, std::int64_t seconds, std::optional<std::string> reply = std::nullopt) {
    ReviewFields r;
    r.id = std::move(id);
    r.time = DateTime::localFromMicros(seconds * 1'000'000);
    r.reply = std::move(reply);
    return r;
}
} // namespace

TEST(MergeReviews, NewVersionWinsAndResultIsNewestFirst) {
    struct Case {
        const char* name;
        std::vector<Review> old;
        std::vector<Review> fresh;
        std::vector<Review> want;
    };
    const Case cases[] = {
        {"reply added",
         {review("A", 10), review("B", 20)},
         {review("A", 10, "thanks")},
         {review("B", 20), review("A", 10, "thanks")}},
        {"reply removed on the store", {review("A", 10, "thanks")}, {review("A", 10)}, {review("A", 10)}},
        {"edited review moves up",
         {review("A", 10), review("B", 20)},
         {review("A", 30)},
         {review("A", 30), review("B", 20)}},
        {"undated sorts last", {review("Z", 0)}, {review("N", 5)}, {review("N", 5), review("Z", 0)}},
        {"equal times keep the first place",
         {review("A", 7), review("B", 7)},
         {review("B", 7, "r"), review("C", 7)},
         {review("A", 7), review("B", 7, "r"), review("C", 7)}},
        {"both empty", {}, {}, {}},
        {"failed read keeps the old", {review("A", 1), review("B", 2)}, {}, {review("B", 2), review("A", 1)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergeReviews(c.old, c.fresh), c.want) << c.name;
}
