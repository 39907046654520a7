#pragma once

#include "core/DateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A review's fields one by one, as the stores' answers and the snapshot are read into them.
struct ReviewFields {
    std::string id;
    std::string author;
    int stars = 0;
    std::string text;
    DateTime time;
    std::optional<std::string> language;
    std::optional<std::string> appVersion;
    std::optional<std::string> device;
    std::optional<std::string> reply;
    // When the reply was written or last changed; none without a reply or when the store gave no date.
    std::optional<DateTime> replyTime;
};

// A text of a review: a view into the review, which also makes a string of its own where one is wanted.
struct ReviewText : std::string_view {
    ReviewText(std::string_view v = {}) : std::string_view(v) {}
    ReviewText(const char* s) : std::string_view(s) {}
    operator std::string() const { return std::string(data(), size()); }
};

// One store review with the developer's reply, as the snapshot holds it: its texts in one block of their
// own. An account keeps its reviews in memory by the hundred thousand; a string apiece cost each some 300
// bytes beyond its characters.
class Review {
public:
    Review() = default;
    Review(const ReviewFields& f);
    Review(std::string_view id, std::string_view author, int stars, std::string_view text, DateTime time,
           std::optional<std::string_view> language = {}, std::optional<std::string_view> appVersion = {},
           std::optional<std::string_view> device = {}, std::optional<std::string_view> reply = {},
           std::optional<DateTime> replyTime = {});
    Review(const Review& other);
    Review& operator=(const Review& other);
    Review(Review&&) noexcept = default;
    Review& operator=(Review&&) noexcept = default;

    ReviewText id() const { return part(kId); }
    ReviewText author() const { return part(kAuthor); }
    int stars() const { return stars_; }
    ReviewText text() const { return part(kText); }
    DateTime time() const { return {timeUs_, (flags_ & kTimeUtc) != 0}; }
    std::optional<ReviewText> language() const { return optional(kLanguage); }
    std::optional<ReviewText> appVersion() const { return optional(kAppVersion); }
    std::optional<ReviewText> device() const { return optional(kDevice); }
    std::optional<ReviewText> reply() const { return optional(kReply); }
    std::optional<DateTime> replyTime() const;

    ReviewFields fields() const;
    // The same review with this reply, written or changed at `time`.
    Review withReply(std::string_view text, std::optional<DateTime> time) const;

    friend bool operator==(const Review& a, const Review& b);

private:
    // The texts in the block's order; the last four may be missing.
    enum Part : std::uint8_t { kId, kAuthor, kText, kLanguage, kAppVersion, kDevice, kReply, kParts };
    enum Flag : std::uint8_t { kTimeUtc = 1, kHasReplyTime = 2, kReplyTimeUtc = 4 };
    // The block: where each part ends, from the first character, then the characters.
    using End = std::uint32_t;
    static constexpr size_t kHeader = kParts * sizeof(End);

    std::string_view part(Part p) const;
    std::optional<ReviewText> optional(Part p) const {
        if (!(present_ & (1u << p))) return std::nullopt;
        return ReviewText(part(p));
    }
    size_t blockSize() const;

    std::unique_ptr<char[]> block_;
    std::int64_t timeUs_ = 0;
    std::int64_t replyTimeUs_ = 0;
    std::uint8_t stars_ = 0;
    std::uint8_t flags_ = 0;
    std::uint8_t present_ = 0; // bit p: optional part p is there
};
