/*
 * Packs a review's texts into one heap block and reads them back as views. The long constructor
 * writes a header of end offsets and then the characters; part() finds a text between two
 * neighbouring offsets, and copies of the fields, a changed reply and comparison all build on it.
 * Times, stars and flags lie outside the block. A view holds only as long as the review keeps its
 * block.
 */
#include "core/Review.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

Review::Review(const ReviewFields& f)
    : Review(f.id, f.author, f.stars, f.text, f.time, f.language, f.appVersion, f.device, f.reply,
             f.replyTime) {}

// Stars are clamped to fit their byte: -1 is kept as 0, 300 as 255.
Review::Review(std::string_view id, std::string_view author, int stars, std::string_view text, DateTime time,
               std::optional<std::string_view> language, std::optional<std::string_view> appVersion,
               std::optional<std::string_view> device, std::optional<std::string_view> reply,
               std::optional<DateTime> replyTime)
    : timeUs_(time.us), stars_(static_cast<std::uint8_t>(std::clamp(stars, 0, 255))) {
    const std::array<std::optional<std::string_view>, kParts> parts = {id,         author, text, language,
                                                                       appVersion, device, reply};
    size_t chars = 0;
    for (const auto& p : parts)
        chars += p ? p->size() : 0;
    // Offsets have 32 bits, so the sum is made in size_t and checked before any offset is
    // narrowed.
    if (chars > std::numeric_limits<End>::max()) throw std::length_error("A review's texts are too long.");
    block_ = std::make_unique_for_overwrite<char[]>(kHeader + chars);
    End end = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i]) {
            std::memcpy(block_.get() + kHeader + end, parts[i]->data(), parts[i]->size());
            end += static_cast<End>(parts[i]->size());
            // A missing text and an empty one leave the same offsets; only this bit tells them
            // apart. A language sets bit 3, value 8.
            if (i >= kLanguage) present_ |= static_cast<std::uint8_t>(1u << i);
        }
        // Written for missing parts too, repeating the previous end so that their length is 0. Id
        // "ab" and author "Cy" give 2 and 4.
        std::memcpy(block_.get() + i * sizeof(End), &end, sizeof(End));
    }
    if (time.utc) flags_ |= kTimeUtc;
    if (replyTime) {
        replyTimeUs_ = replyTime->us;
        flags_ |= kHasReplyTime | (replyTime->utc ? kReplyTimeUtc : 0);
    }
}

Review::Review(const Review& other)
    : timeUs_(other.timeUs_), replyTimeUs_(other.replyTimeUs_), stars_(other.stars_), flags_(other.flags_),
      present_(other.present_) {
    if (other.block_) {
        const size_t size = other.blockSize();
        block_ = std::make_unique_for_overwrite<char[]>(size);
        std::memcpy(block_.get(), other.block_.get(), size);
    }
}

Review& Review::operator=(const Review& other) {
    // The temporary selects the move assignment, so this does not call itself, and a failed
    // allocation leaves the review as it was.
    if (this != &other) *this = Review(other);
    return *this;
}

std::string_view Review::part(Part p) const {
    // A default-made or moved-from review has no block; its texts read as empty.
    if (!block_) return {};
    End from = 0, to = 0;
    if (p > 0) std::memcpy(&from, block_.get() + (p - 1) * sizeof(End), sizeof(End));
    std::memcpy(&to, block_.get() + p * sizeof(End), sizeof(End));
    return {block_.get() + kHeader + from, to - from};
}

// Needs a block, so the copy constructor tests for one first. The last slot is the end of all the
// characters.
size_t Review::blockSize() const {
    End chars = 0;
    std::memcpy(&chars, block_.get() + (kParts - 1) * sizeof(End), sizeof(End));
    return kHeader + chars;
}

std::optional<DateTime> Review::replyTime() const {
    if (!(flags_ & kHasReplyTime)) return std::nullopt;
    return DateTime{replyTimeUs_, (flags_ & kReplyTimeUtc) != 0};
}

ReviewFields Review::fields() const {
    return {id(),       author(),     stars(),  text(),  time(),
            language(), appVersion(), device(), reply(), replyTime()};
}

// The views passed on point into this review's block, which stays untouched while the constructor
// copies them into a new one.
Review Review::withReply(std::string_view text, std::optional<DateTime> time) const {
    return Review(id(), author(), stars(), this->text(), this->time(), language(), appVersion(), device(),
                  text, time);
}

bool operator==(const Review& a, const Review& b) {
    for (int p = 0; p < Review::kParts; ++p)
        if (a.part(Review::Part(p)) != b.part(Review::Part(p))) return false;
    // present_ must be compared as well: a missing reply and an empty one look equal in the loop
    // above.
    return a.timeUs_ == b.timeUs_ && a.replyTimeUs_ == b.replyTimeUs_ && a.stars_ == b.stars_ &&
           a.flags_ == b.flags_ && a.present_ == b.present_;
}
