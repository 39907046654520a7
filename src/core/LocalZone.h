#pragma once

#include <cstdint>

// Offsets of the system time zone, cached per quarter hour since every zone changes offset on such a
// boundary.
namespace LocalZone {
// Offset from UTC in seconds at a UTC instant.
int offsetAtUtc(std::int64_t utcSeconds);
// Offset from UTC in seconds for a local wall-clock time given as seconds since 1970 as if it were UTC.
int offsetAtWall(std::int64_t wallSeconds);
} // namespace LocalZone
