/*
 * Finds reviews by the starts of their words. Text is cut into runs of letters, digits and marks,
 * and each run is folded; index and query go through the same steps, so their words can be
 * compared byte by byte. The constructor of `ReviewIndex` writes the sorted distinct words and,
 * per word, the reviews that hold it into two compact byte arrays. `matches` finds a query word's
 * place by binary search, decodes from there and keeps the reviews that match every query word.
 * `searchHits` applies the same prefix rule to shown text to tell what to highlight.
 */
#include "present/ReviewSearch.h"

#include "core/TextUtil.h"
#include "present/Casing.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {
bool wordChar(UChar32 c) {
    // Marks stay with their letter: a decomposed "é" is one word with its "e".
    return c >= 0 && (u_isalnum(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK));
}

bool asciiWordChar(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Calls `f(word, ascii)` for each run of word characters.
template <class F> void eachRawWord(std::string_view s, F&& f) {
    const auto n = static_cast<int32_t>(s.size());
    int32_t i = 0, start = -1;
    bool ascii = true;
    while (i < n) {
        const int32_t at = i;
        const auto b = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
        bool inWord;
        if (b < 0x80) {
            ++i;
            inWord = asciiWordChar(b);
        } else {
            UChar32 c;
            U8_NEXT(s.data(), i, n, c);
            // Ill-formed UTF-8 gives a negative `c`, which ends the word as a space would.
            inWord = wordChar(c);
        }
        if (inWord) {
            if (start < 0) {
                start = at;
                ascii = true;
            }
            if (b >= 0x80) ascii = false;
        } else if (start >= 0) {
            f(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)), ascii);
            start = -1;
        }
    }
    if (start >= 0) f(s.substr(static_cast<std::size_t>(start)), ascii);
}

// A word as the index keeps it: ASCII words only lowered, the rest folded as `searchKey` folds them.
std::string foldWord(std::string_view raw, bool ascii) {
    if (ascii) return asciiLower(raw);
    return searchKey(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()))).toStdString();
}

// Seven bits a byte, lowest first, the high bit set while more follow: 300 becomes 0xAC 0x02.
void putVarint(std::vector<std::uint8_t>& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}
} // namespace

std::vector<std::string> searchWords(std::string_view utf8) {
    std::vector<std::string> out;
    eachRawWord(utf8, [&](std::string_view raw, bool ascii) {
        std::string word = foldWord(raw, ascii);
        if (!word.empty()) out.push_back(std::move(word));
    });
    return out;
}

std::vector<std::pair<int, int>> searchHits(const QString& shown, const std::vector<std::string>& words) {
    std::vector<std::pair<int, int>> hits;
    if (words.empty()) return hits;
    const auto* u = reinterpret_cast<const UChar*>(shown.utf16());
    const auto n = static_cast<int32_t>(shown.size());
    auto folded = [&](int32_t from, int32_t to) {
        return searchKey(shown.mid(from, to - from)).toStdString();
    };
    auto covered = [&](int32_t from, int32_t to) {
        // The shortest start of the word whose folded form holds a query word: that much is highlighted.
        const std::string whole = folded(from, to);
        // One matching query word is enough, and the longest decides: with "cra" and "crash", a
        // word folded to "crashes" needs 5 bytes covered.
        std::size_t longest = 0;
        for (const std::string& w : words)
            if (whole.starts_with(w)) longest = std::max(longest, w.size());
        if (longest == 0) return from;
        for (int32_t end = from; end < to;) {
            UChar32 c;
            U16_NEXT(u, end, to, c);
            // Never between a letter and its accents.
            while (end < to) {
                int32_t next = end;
                UChar32 m;
                U16_NEXT(u, next, to, m);
                if (!(U_GET_GC_MASK(m) & U_GC_M_MASK)) break;
                end = next;
            }
            // Lengths are compared in folded UTF-8 bytes, as folding can change a letter's size;
            // the returned end counts UTF-16 units of the shown text.
            if (folded(from, end).size() >= longest) return end;
        }
        return to;
    };
    int32_t i = 0, start = -1;
    // Makes one pass beyond the last character: at `i == n` a word that reaches the end of the
    // text is closed.
    while (i <= n) {
        const int32_t at = i;
        bool inWord = false;
        if (i < n) {
            UChar32 c;
            U16_NEXT(u, i, n, c);
            inWord = wordChar(c);
        } else {
            ++i;
        }
        if (inWord) {
            if (start < 0) start = at;
        } else if (start >= 0) {
            if (const int32_t end = covered(start, at); end > start) hits.emplace_back(start, end);
            start = -1;
        }
    }
    return hits;
}

ReviewBits::ReviewBits(std::size_t size, bool on) : size_(size), words_((size + 63) / 64, on ? ~0ull : 0ull) {
    // Bits past `size` stay clear: for 70 bits the second word keeps 6, the mask 0x3F. A multiple
    // of 64 must skip this, as the mask would come out 0 and clear a full word; size 0 has no last
    // word at all.
    if (on && size % 64) words_.back() = (std::uint64_t{1} << (size % 64)) - 1;
}

void ReviewBits::intersect(const ReviewBits& o) {
    for (std::size_t i = 0; i < words_.size() && i < o.words_.size(); ++i)
        words_[i] &= o.words_[i];
}

ReviewIndex::ReviewIndex(const std::vector<Review>& reviews) : count_(reviews.size()) {
    std::unordered_map<std::string, std::uint32_t> ids;
    std::unordered_map<std::string, std::string> foldedWords; // non-ASCII words repeat: fold each once
    std::vector<std::vector<std::uint32_t>> holders;          // per word id, the reviews that hold it
    std::vector<std::uint32_t> lastHolder;                    // per word id, the last review added + 1
    std::string key;
    for (std::size_t doc = 0; doc < reviews.size(); ++doc) {
        const auto review = static_cast<std::uint32_t>(doc);
        auto add = [&](std::string_view text) {
            eachRawWord(text, [&](std::string_view raw, bool ascii) {
                if (ascii) {
                    key = foldWord(raw, true);
                } else {
                    auto [it, fresh] = foldedWords.try_emplace(std::string(raw));
                    if (fresh) it->second = foldWord(raw, false);
                    key = it->second;
                }
                if (key.empty()) return;
                auto [it, fresh] = ids.try_emplace(key, static_cast<std::uint32_t>(holders.size()));
                if (fresh) {
                    holders.emplace_back();
                    lastHolder.push_back(0);
                }
                const std::uint32_t id = it->second;
                // A word repeated in the text, reply or author lists the review once. The stored
                // number is one higher, so 0 can mean no review yet.
                if (lastHolder[id] == review + 1) return;
                lastHolder[id] = review + 1;
                holders[id].push_back(review);
            });
        };
        const Review& r = reviews[doc];
        add(r.text());
        if (r.reply()) add(*r.reply());
        add(r.author());
    }
    // The views point into the keys of `ids`, which must stay unchanged until the end. Byte order
    // puts all words with a common start next to each other, which `matches` relies on.
    std::vector<std::pair<std::string_view, std::uint32_t>> sorted;
    sorted.reserve(ids.size());
    for (const auto& [word, id] : ids)
        sorted.emplace_back(word, id);
    std::sort(sorted.begin(), sorted.end());
    std::string_view previous;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const auto& [word, id] = sorted[i];
        const std::size_t before = postings_.size();
        std::uint32_t last = 0;
        for (const std::uint32_t doc : holders[id]) {
            // Reviews were added in rising order, so the gaps are never negative: 3, 10, 12 are
            // stored as 3, 7, 2.
            putVarint(postings_, doc - last);
            last = doc;
        }
        if (i % kBlock == 0) {
            blockStart_.push_back(static_cast<std::uint32_t>(words_.size()));
            blockPostings_.push_back(static_cast<std::uint32_t>(before));
            putVarint(words_, static_cast<std::uint32_t>(word.size()));
            words_.insert(words_.end(), word.begin(), word.end());
        } else {
            // What the word shares with the one before it is not stored again.
            std::size_t shared = 0;
            while (shared < word.size() && shared < previous.size() && word[shared] == previous[shared])
                ++shared;
            // After "crash", "crashes" is stored as 5 shared, 2 new and "es".
            putVarint(words_, static_cast<std::uint32_t>(shared));
            putVarint(words_, static_cast<std::uint32_t>(word.size() - shared));
            words_.insert(words_.end(), word.begin() + static_cast<std::ptrdiff_t>(shared), word.end());
        }
        // Ends the word's entry with the byte length of its reviews, so a reader can pass over
        // them without decoding.
        putVarint(words_, static_cast<std::uint32_t>(postings_.size() - before));
        previous = word;
    }
    words_.shrink_to_fit();
    postings_.shrink_to_fit();
}

namespace {
std::uint32_t getVarint(const std::uint8_t*& p) {
    std::uint32_t v = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = *p++;
        v |= std::uint32_t{b & 0x7Fu} << shift;
        if (!(b & 0x80)) return v;
    }
}
} // namespace

ReviewBits ReviewIndex::matches(const std::vector<std::string>& words) const {
    if (words.empty()) return ReviewBits(count_, true);
    const std::uint8_t* data = words_.data();
    const std::uint8_t* end = data + words_.size();
    // The first word of a block is stored whole.
    auto head = [&](std::size_t block) {
        const std::uint8_t* p = data + blockStart_[block];
        const std::uint32_t n = getVarint(p);
        return std::string_view(reinterpret_cast<const char*>(p), n);
    };
    std::optional<ReviewBits> found;
    std::string word;
    for (const std::string& w : words) {
        ReviewBits bits(count_);
        // The last block that starts at or before the query: words starting with it follow from there.
        std::size_t lo = 0, hi = blockStart_.size();
        // Afterwards `lo` counts the blocks whose first word is not after the query. Matches may
        // begin inside the last of these, past its first word; if there is none, the search starts
        // with block 0.
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (head(mid) <= w)
                lo = mid + 1;
            else
                hi = mid;
        }
        const std::size_t block = lo == 0 ? 0 : lo - 1;
        if (!blockStart_.empty()) {
            const std::uint8_t* p = data + blockStart_[block];
            std::size_t posting = blockPostings_[block];
            // Runs on across block borders: since it begins at a block's start, `i % kBlock` stays
            // in step with how the words were written.
            for (std::size_t i = 0; p < end; ++i) {
                if (i % kBlock == 0) {
                    const std::uint32_t n = getVarint(p);
                    word.assign(reinterpret_cast<const char*>(p), n);
                    p += n;
                } else {
                    const std::uint32_t shared = getVarint(p), n = getVarint(p);
                    word.resize(shared);
                    word.append(reinterpret_cast<const char*>(p), n);
                    p += n;
                }
                const std::uint32_t length = getVarint(p);
                const bool starts = word.starts_with(w);
                // Words come in order, so the first one past the query that does not start with it
                // ends the search; smaller ones are only skipped.
                if (!starts && word > w) break;
                if (starts) {
                    // Several words can share the start, and their reviews add up in `bits`:
                    // "crash" takes in those of "crash" and of "crashes".
                    const std::uint8_t* q = postings_.data() + posting;
                    const std::uint8_t* stop = q + length;
                    std::uint32_t doc = 0;
                    while (q < stop)
                        bits.set(doc += getVarint(q));
                }
                // Must move on for words that did not match too, or later words would read the
                // wrong reviews.
                posting += length;
            }
        }
        // Each further query word narrows the result. `words` is not empty here, so `found` is set
        // by the end.
        if (!found)
            found = std::move(bits);
        else
            found->intersect(bits);
    }
    return std::move(*found);
}

std::size_t ReviewIndex::bytes() const {
    // Capacities count what is held, not just what is used.
    return sizeof(*this) + words_.capacity() + postings_.capacity() +
           (blockStart_.capacity() + blockPostings_.capacity()) * sizeof(std::uint32_t);
}
