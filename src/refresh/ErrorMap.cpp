/*
 * Keeps one failure per source and app by scanning the list before appending.
 */
#include "refresh/ErrorMap.h"

void ErrorMap::set(Source source, const std::string& app, Failure failure) {
    for (auto& entry : entries_)
        if (entry.source == source && entry.app == app) {
            entry.failure = std::move(failure);
            return;
        }
    entries_.push_back({source, app, std::move(failure), {}});
}
