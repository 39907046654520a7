#pragma once

// Google Play's bad-behaviour thresholds of the user-perceived rates, as fractions.
inline constexpr double kCrashThreshold = 0.0109;
inline constexpr double kAnrThreshold = 0.0047;
