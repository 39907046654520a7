/*
 * Merges the reviews of several apps into one list, newest first, and answers filter, search and
 * sort requests from it. The constructor does the merging once; `select` then rules out whole
 * apps, asks the remaining apps' indexes for the query's hits, walks the merged list with the
 * per-review checks and reorders what is left if asked. Language and country come from the same
 * raw field, read differently per store, and the filter and the lists of choices share the
 * functions that derive them.
 */
#include "present/ReviewPool.h"

#include "core/TextUtil.h"

#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {
// "tr_TR", "en-US" or "tr": the language before the separator, the region after it.
std::pair<std::string_view, std::string_view> splitTag(std::string_view tag) {
    const auto cut = tag.find_first_of("_-");
    if (cut == std::string_view::npos) return {tag, {}};
    return {tag.substr(0, cut), tag.substr(cut + 1)};
}

// Checks only what varies by review; `select` deals with app, store and query. The time range
// includes `fromUs` and excludes `toUs`. An empty optional differs from a filled one, so a review
// without a version, language or country fails a filter on it.
bool passes(const ReviewFilter& f, const AppData& app, const Review& r, std::int64_t fromUs,
            std::int64_t toUs) {
    if (f.stars && r.stars() != *f.stars) return false;
    if (f.answered == Answered::unanswered && r.reply()) return false;
    if (f.answered == Answered::answered && !r.reply()) return false;
    if (r.time().us < fromUs || r.time().us >= toUs) return false;
    if (f.version && r.appVersion() != f.version) return false;
    if (f.language && reviewLanguage(app, r) != f.language) return false;
    if (f.country && reviewCountry(app, r) != f.country) return false;
    return true;
}

// The distinct values of a field: the raw texts are gathered first, as most reviews repeat a few of them.
template <class Field>
std::vector<std::string> distinct(const std::vector<const AppData*>& apps,
                                  std::optional<ReviewText> (Review::*raw)() const, Field field) {
    std::set<std::pair<bool, std::string_view>> seen; // per store, as they are read differently
    std::set<std::string> values;
    for (const AppData* app : apps) {
        const bool ios = app->app.platform == StorePlatform::ios;
        for (const Review& r : app->reviews) {
            const std::optional<ReviewText> v = (r.*raw)();
            // `field` runs once per store and raw text, so its result may depend on nothing else
            // of the review. Different raw texts can still give one value, as "tr_TR" and "tr_CY"
            // both give "tr", which `values` merges.
            if (!v || !seen.emplace(ios, *v).second) continue;
            if (std::optional<std::string> value = field(*app, r)) values.insert(std::move(*value));
        }
    }
    return {values.begin(), values.end()};
}
} // namespace

std::optional<std::string> reviewLanguage(const AppData& app, const Review& r) {
    if (app.app.platform == StorePlatform::ios || !r.language() || r.language()->empty()) return std::nullopt;
    return asciiLower(splitTag(*r.language()).first);
}

std::optional<std::string> reviewCountry(const AppData& app, const Review& r) {
    if (!r.language() || r.language()->empty()) return std::nullopt;
    if (app.app.platform != StorePlatform::ios) {
        const std::string_view region = splitTag(*r.language()).second;
        // "zh-Hant-TW" is cut at the first separator, which leaves "Hant-TW": not two characters,
        // so no country.
        if (region.size() != 2) return std::nullopt;
        return asciiUpper(region);
    }
    // Apple names territories by three letters ("TUR"); Play's regions have two.
    static const std::map<std::string, std::string> twoLetters = [] {
        std::map<std::string, std::string> out;
        for (const char* const* code = icu::Locale::getISOCountries(); *code; ++code)
            out.emplace(icu::Locale("", *code).getISO3Country(), *code);
        return out;
    }();
    const std::string territory = asciiUpper(*r.language());
    const auto found = twoLetters.find(territory);
    return found != twoLetters.end() ? found->second : territory;
}

ReviewPool::ReviewPool(std::vector<const AppData*> apps) : apps_(std::move(apps)) {
    std::size_t total = 0;
    for (const AppData* app : apps_)
        total += app->reviews.size();
    newest_.reserve(total);
    for (std::uint32_t a = 0; a < apps_.size(); ++a)
        for (std::uint32_t i = 0; i < apps_[a]->reviews.size(); ++i)
            newest_.push_back({a, i});
    if (apps_.size() < 2) return;
    // Each app keeps its reviews newest first already; across apps they are merged by time, by app on a tie.
    std::vector<std::pair<std::int64_t, Ref>> timed;
    // Negated times make an ascending sort put the newest first. The refs go in app by app and the
    // sort is stable, so equal times keep that order.
    timed.reserve(total);
    for (const Ref ref : newest_)
        timed.emplace_back(-review(ref).time().us, ref);
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < timed.size(); ++i)
        newest_[i] = timed[i].second;
}

std::vector<ReviewPool::Ref>
ReviewPool::select(const ReviewFilter& f,
                   const std::vector<std::shared_ptr<const ReviewIndex>>& indexes) const {
    const std::vector<std::string> words = searchWords(f.query.toStdString());
    // Per app: whether it is shown at all, and its hits when searching.
    std::vector<char> appShown(apps_.size(), 1);
    std::vector<std::optional<ReviewBits>> hits(apps_.size());
    for (std::size_t a = 0; a < apps_.size(); ++a) {
        const AppData& app = *apps_[a];
        if ((f.app && app.app.packageName != *f.app) ||
            (f.store && (app.app.platform == StorePlatform::ios) != (*f.store == StorePlatform::ios))) {
            appShown[a] = 0;
            continue;
        }
        if (words.empty()) continue;
        const ReviewIndex* index = a < indexes.size() ? indexes[a].get() : nullptr;
        // A hit is a position in the app's list, so an index of another length is treated as none.
        // Equal length is enough, which lets the index of the previous list serve for a while.
        if (!index || index->reviewCount() != app.reviews.size()) {
            appShown[a] = 0;
            continue;
        }
        hits[a] = index->matches(words);
    }
    const std::int64_t fromUs = f.from ? DateTime::localMidnight(*f.from).us : INT64_MIN;
    // The bound is the midnight after the last day: a `to` of the 5th lets through everything
    // before the 6th begins. Adding a calendar day rather than 24 hours keeps this right when the
    // clocks change.
    const std::int64_t toUs = f.to ? DateTime::localMidnight(f.to->addDays(1)).us : INT64_MAX;

    std::vector<Ref> out;
    out.reserve(newest_.size());
    for (const Ref ref : newest_) {
        if (!appShown[ref.app]) continue;
        if (hits[ref.app] && !hits[ref.app]->test(ref.review)) continue;
        if (!passes(f, *apps_[ref.app], review(ref), fromUs, toUs)) continue;
        out.push_back(ref);
    }
    switch (f.sort) {
    case ReviewSort::newest:
        break;
    case ReviewSort::oldest:
        std::reverse(out.begin(), out.end());
        break;
    case ReviewSort::lowest:
    case ReviewSort::highest: {
        // By stars, newest first among equals: a counting sort keeps it linear.
        const bool lowest = f.sort == ReviewSort::lowest;
        auto bucket = [&](Ref ref) {
            const auto s = static_cast<std::size_t>(std::clamp(review(ref).stars(), 0, 5));
            return lowest ? s : 5 - s;
        };
        // Counts go one slot up, so the running sum turns `next[b]` into the first position of
        // bucket b. For stars 5, 1, 5 and lowest first, bucket 1 starts at 0 and bucket 5 at 1,
        // giving 1, 5, 5 with the two fives in their former order.
        std::array<std::size_t, 7> next{};
        for (const Ref ref : out)
            ++next[bucket(ref) + 1];
        for (std::size_t i = 1; i < next.size(); ++i)
            next[i] += next[i - 1];
        std::vector<Ref> sorted(out.size());
        for (const Ref ref : out)
            sorted[next[bucket(ref)]++] = ref;
        out = std::move(sorted);
        break;
    }
    }
    return out;
}

std::vector<std::string> ReviewPool::languages() const {
    return distinct(apps_, &Review::language, reviewLanguage);
}

std::vector<std::string> ReviewPool::countries() const {
    return distinct(apps_, &Review::language, reviewCountry);
}

// Sorted as text, not as numbers: "10.0" comes before "9.0".
std::vector<std::string> ReviewPool::versions() const {
    return distinct(apps_, &Review::appVersion, [](const AppData&, const Review& r) {
        return std::optional<std::string>(r.appVersion());
    });
}
