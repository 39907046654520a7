#include "core/Review.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const DateTime kWritten = DateTime::localFromMicros(1'741'170'000'123'456);
const DateTime kAnswered = DateTime::fromUtcMicros(1'741'180'000'000'000);
} // namespace

// Every field comes back as it went in: a missing text is not an empty one, and texts of any length and
// alphabet keep their bytes.
TEST(Review, KeepsEveryFieldAsGiven) {
    const std::vector<ReviewFields> cases = {
        {},
        {"gp:1", "Ayşe", 5, "Çok güzel 👍", kWritten, "tr_TR", "4.1.0", "a52q", "Teşekkürler!", kAnswered},
        // Present but empty, each optional text and the reply's date apart.
        {"id", "", 0, "", kWritten, "", "", "", "", std::nullopt},
        {"id", "A", 3, "t", kWritten.toUtc(), std::nullopt, "2.0", std::nullopt, std::nullopt, kAnswered},
        {std::string(70'000, 'i'), std::string(1, '\0'), 255, std::string(200'000, 'x'), kWritten,
         std::nullopt, std::nullopt, "مصر", std::string(3, '\0'), std::nullopt},
    };
    for (const ReviewFields& f : cases) {
        const Review r(f);
        const ReviewFields back = r.fields();
        EXPECT_EQ(back.id, f.id);
        EXPECT_EQ(back.author, f.author);
        EXPECT_EQ(back.stars, f.stars);
        EXPECT_EQ(back.text, f.text);
        EXPECT_EQ(back.time, f.time);
        EXPECT_EQ(back.language, f.language);
        EXPECT_EQ(back.appVersion, f.appVersion);
        EXPECT_EQ(back.device, f.device);
        EXPECT_EQ(back.reply, f.reply);
        EXPECT_EQ(back.replyTime, f.replyTime);
        EXPECT_EQ(Review(back), r);
    }
}

// Equal only when every field is; a copy is a review of its own, whose texts outlive the original.
TEST(Review, ComparesFieldByFieldAndCopiesItsTexts) {
    const ReviewFields base{"id", "A", 4, "text", kWritten, "en", "1.0", "pixel", std::nullopt, std::nullopt};
    const Review r(base);
    std::vector<ReviewFields> others(7, base);
    others[0].id = "id2";
    others[1].stars = 5;
    others[2].language = std::nullopt;
    others[3].language = "";
    others[4].reply = "";
    others[5].time = kWritten.toUtc();
    others[6].replyTime = kAnswered;
    for (const ReviewFields& o : others)
        EXPECT_FALSE(Review(o) == r) << o.id;

    auto original = std::make_unique<Review>(base);
    const Review copy = *original;
    Review assigned;
    assigned = *original;
    original.reset();
    EXPECT_EQ(copy, r);
    EXPECT_EQ(assigned, r);
    EXPECT_EQ(std::string(copy.text()), "text");
}

TEST(Review, AReplyIsWrittenOrChangedInACopy) {
    const Review r(ReviewFields{"id", "A", 2, "Slow", kWritten, "en"});
    const Review answered = r.withReply("Fixed", kAnswered);
    EXPECT_FALSE(r.reply());
    EXPECT_EQ(answered.reply(), "Fixed");
    EXPECT_EQ(answered.replyTime(), kAnswered);
    const Review changed = answered.withReply("Fixed in 2.1", std::nullopt);
    EXPECT_EQ(changed.reply(), "Fixed in 2.1");
    EXPECT_FALSE(changed.replyTime());
    EXPECT_EQ(changed.text(), "Slow");
    EXPECT_EQ(changed.language(), "en");
    EXPECT_EQ(changed.stars(), 2);
}
