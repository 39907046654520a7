#include "present/ReviewSearch.h"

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

void lowerAscii(std::string_view raw, std::string& out) {
    out.assign(raw);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string foldWord(std::string_view raw) {
    return searchKey(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()))).toStdString();
}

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
        std::string word;
        if (ascii)
            lowerAscii(raw, word);
        else
            word = foldWord(raw);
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
            if (folded(from, end).size() >= longest) return end;
        }
        return to;
    };
    int32_t i = 0, start = -1;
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
                    lowerAscii(raw, key);
                } else {
                    auto [it, fresh] = foldedWords.try_emplace(std::string(raw));
                    if (fresh) it->second = foldWord(raw);
                    key = it->second;
                }
                if (key.empty()) return;
                auto [it, fresh] = ids.try_emplace(key, static_cast<std::uint32_t>(holders.size()));
                if (fresh) {
                    holders.emplace_back();
                    lastHolder.push_back(0);
                }
                const std::uint32_t id = it->second;
                if (lastHolder[id] == review + 1) return;
                lastHolder[id] = review + 1;
                holders[id].push_back(review);
            });
        };
        const Review& r = reviews[doc];
        add(r.text);
        if (r.reply) add(*r.reply);
        add(r.author);
    }
    std::vector<std::pair<std::string_view, std::uint32_t>> sorted;
    sorted.reserve(ids.size());
    std::size_t chars = 0;
    for (const auto& [word, id] : ids) {
        sorted.emplace_back(word, id);
        chars += word.size();
    }
    std::sort(sorted.begin(), sorted.end());
    vocabulary_.reserve(chars);
    start_.reserve(sorted.size() + 1);
    postingStart_.reserve(sorted.size() + 1);
    for (const auto& [word, id] : sorted) {
        start_.push_back(static_cast<std::uint32_t>(vocabulary_.size()));
        vocabulary_ += word;
        postingStart_.push_back(static_cast<std::uint32_t>(postings_.size()));
        std::uint32_t previous = 0;
        for (const std::uint32_t doc : holders[id]) {
            putVarint(postings_, doc - previous);
            previous = doc;
        }
    }
    start_.push_back(static_cast<std::uint32_t>(vocabulary_.size()));
    postingStart_.push_back(static_cast<std::uint32_t>(postings_.size()));
    postings_.shrink_to_fit();
}

ReviewBits ReviewIndex::matches(const std::vector<std::string>& words) const {
    if (words.empty()) return ReviewBits(count_, true);
    const std::size_t vocabularySize = start_.size() - 1;
    const std::string_view all(vocabulary_);
    auto wordAt = [&](std::size_t i) { return all.substr(start_[i], start_[i + 1] - start_[i]); };
    std::optional<ReviewBits> found;
    for (const std::string& w : words) {
        ReviewBits bits(count_);
        std::size_t lo = 0, hi = vocabularySize;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (wordAt(mid) < w)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (std::size_t i = lo; i < vocabularySize && wordAt(i).starts_with(w); ++i) {
            std::uint32_t doc = 0;
            const std::uint8_t* p = postings_.data() + postingStart_[i];
            const std::uint8_t* end = postings_.data() + postingStart_[i + 1];
            while (p < end) {
                std::uint32_t delta = 0;
                for (int shift = 0;; shift += 7) {
                    const std::uint8_t b = *p++;
                    delta |= std::uint32_t{b & 0x7Fu} << shift;
                    if (!(b & 0x80)) break;
                }
                doc += delta;
                bits.set(doc);
            }
        }
        if (!found)
            found = std::move(bits);
        else
            found->intersect(bits);
    }
    return std::move(*found);
}

std::size_t ReviewIndex::bytes() const {
    return sizeof(*this) + vocabulary_.capacity() + postings_.capacity() +
           (start_.capacity() + postingStart_.capacity()) * sizeof(std::uint32_t);
}
