/*
 * Picks one release per track in a single pass, then sorts the picks by track. The returned
 * pointers refer to elements of the list passed in, so they are valid only while those elements
 * are.
 */
#include "present/ReleasesByTrack.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace {
// The largest code read as an integer; codes that are not integers count as 0.
std::int64_t topCode(const TrackRelease& r) {
    std::int64_t top = 0;
    for (const std::string& code : r.versionCodes) {
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), n);
        if (ec == std::errc() && end == code.data() + code.size()) top = std::max(top, n);
    }
    return top;
}

int trackRank(std::string_view track) {
    constexpr std::string_view order[] = {"production", "beta", "alpha", "internal"};
    const auto* at = std::find(std::begin(order), std::end(order), track);
    // A track not in the list gets rank 4, the array's length; sharing that rank, such tracks keep
    // their order in the stable sort.
    return static_cast<int>(at - std::begin(order));
}
} // namespace

std::vector<const TrackRelease*> releasesByTrack(const SharedList<TrackRelease>& releases) {
    std::vector<const TrackRelease*> chosen; // in order of each track's first appearance
    for (const TrackRelease& r : releases) {
        auto same = std::find_if(chosen.begin(), chosen.end(),
                                 [&](const TrackRelease* c) { return c->track == r.track; });
        // Replacing the pointer in place keeps the track's position. With codes 12, 15, 15 the
        // third release is chosen.
        if (same == chosen.end())
            chosen.push_back(&r);
        else if (topCode(**same) <= topCode(r))
            *same = &r;
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const TrackRelease* a, const TrackRelease* b) {
        return trackRank(a->track) < trackRank(b->track);
    });
    return chosen;
}
