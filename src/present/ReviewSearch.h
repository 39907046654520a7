#pragma once

#include "core/Records.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The words of a text as search compares them: runs of letters and digits, folded by `searchKey` (case,
// accents and the four forms of I), in UTF-8. A query's words are found at the start of a text's words.
std::vector<std::string> searchWords(std::string_view utf8);

// Where the words of `shown` begin with one of the query's words: [start, end) in UTF-16 positions, the
// part of each word the query covers, for highlighting.
std::vector<std::pair<int, int>> searchHits(const QString& shown, const std::vector<std::string>& words);

// One bit per review.
class ReviewBits {
public:
    explicit ReviewBits(std::size_t size = 0, bool on = false);
    bool test(std::size_t i) const { return (words_[i >> 6] >> (i & 63)) & 1u; }
    void set(std::size_t i) { words_[i >> 6] |= std::uint64_t{1} << (i & 63); }
    void intersect(const ReviewBits& o);
    std::size_t size() const { return size_; }

private:
    std::size_t size_ = 0;
    std::vector<std::uint64_t> words_;
};

// A word index over the text, reply and author of an app's reviews: every distinct word once, sorted, with
// the reviews that hold it as delta-coded positions. Built off the UI thread once per list of reviews.
class ReviewIndex {
public:
    explicit ReviewIndex(const std::vector<Review>& reviews);

    // The reviews that hold, for every query word, a word starting with it; all of them for no words.
    ReviewBits matches(const std::vector<std::string>& words) const;
    std::size_t reviewCount() const { return count_; }
    // What the index keeps in memory.
    std::size_t bytes() const;

private:
    // Every 16th word is stored whole, so a search starts at the block found by its first word.
    static constexpr std::size_t kBlock = 16;
    std::size_t count_;
    // Per word: its length, or the length it shares with the word before and the rest's; its letters; the
    // length of its reviews in `postings_`.
    std::vector<std::uint8_t> words_;
    std::vector<std::uint8_t> postings_;
    std::vector<std::uint32_t> blockStart_;    // where each block's first word is in `words_`
    std::vector<std::uint32_t> blockPostings_; // and where its reviews are in `postings_`
};
