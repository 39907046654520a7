#pragma once

#include "core/Records.h"

#include <vector>

// The release the status strip shows for each track: the one with the highest version code, the later one
// on a tie, ordered production, beta, alpha, internal, then the other tracks as they came.
std::vector<const TrackRelease*> releasesByTrack(const SharedList<TrackRelease>& releases);
