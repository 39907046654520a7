#pragma once

#include "core/Records.h"

#include <vector>

// Every review of either list once per id, the version in `fresh` winning, newest first.
std::vector<Review> mergeReviews(const std::vector<Review>& old, const std::vector<Review>& fresh);
