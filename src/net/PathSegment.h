#pragma once

#include <string>
#include <string_view>

// One URL path segment with every reserved character percent-encoded, `/` included.
std::string pathSegment(std::string_view text);
