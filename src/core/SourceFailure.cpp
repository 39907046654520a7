/*
 * Translates between sources and their stored names through one table indexed by the enum's value.
 */
#include "core/SourceFailure.h"

#include <array>

namespace {
// Must keep the enum's order: `reviews` is value 7 and entry 7. `stored`, value 13, lies past the
// end and so gets no name.
constexpr std::array<std::string_view, 13> kNames = {
    "admob",       "playApps", "installs",     "storePage",     "releases",         "stability",
    "errorIssues", "reviews",  "appStoreApps", "appStoreSales", "appStoreVersions", "appStoreReviews",
    "appStoreKey"};
} // namespace

std::string_view sourceName(Source s) {
    const auto i = static_cast<size_t>(s);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

std::optional<Source> sourceNamed(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Source>(i);
    return std::nullopt;
}
