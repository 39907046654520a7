#include "refresh/ReviewMerge.h"

#include <algorithm>
#include <unordered_map>

std::vector<Review> mergeReviews(const std::vector<Review>& old, const std::vector<Review>& fresh) {
    std::vector<Review> merged;
    merged.reserve(old.size() + fresh.size());
    std::unordered_map<std::string, size_t> place;
    for (const auto* list : {&old, &fresh})
        for (const Review& r : *list) {
            const auto [it, added] = place.try_emplace(std::string(r.id()), merged.size());
            if (added)
                merged.push_back(r);
            else
                merged[it->second] = r;
        }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Review& a, const Review& b) { return a.time() > b.time(); });
    return merged;
}
