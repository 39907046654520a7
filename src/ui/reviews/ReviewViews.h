#pragma once

#include "present/ReviewIndexes.h"
#include "present/ReviewPool.h"

#include <map>
#include <string>

// What the review lists share while the dashboard is shown: the search indexes, and the filter and query
// each list had, per app and for the inbox, so that coming back finds them as they were left.
class ReviewViews {
public:
    static inline const std::string kInbox = "";

    ReviewIndexes& indexes() { return indexes_; }
    // The filter last kept for this app (or the inbox), else `defaults`.
    ReviewFilter filter(const std::string& key, const ReviewFilter& defaults) const {
        const auto it = filters_.find(key);
        return it == filters_.end() ? defaults : it->second;
    }
    void keep(const std::string& key, const ReviewFilter& filter) { filters_[key] = filter; }

private:
    ReviewIndexes indexes_;
    std::map<std::string, ReviewFilter> filters_;
};
