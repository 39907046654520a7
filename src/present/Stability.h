#pragma once

#include "core/Records.h"

#include <optional>

// Google Play's bad-behaviour thresholds of the user-perceived rates, as fractions.
inline constexpr double kCrashThreshold = 0.0109;
inline constexpr double kAnrThreshold = 0.0047;

// The day's user-perceived rate, or its overall rate when Play gave none.
inline std::optional<double> dayCrashRate(const VitalsDay& d) {
    return d.userPerceivedCrashRate ? d.userPerceivedCrashRate : d.crashRate;
}
inline std::optional<double> dayAnrRate(const VitalsDay& d) {
    return d.userPerceivedAnrRate ? d.userPerceivedAnrRate : d.anrRate;
}

// A rate over several days, each weighted by its users (1 when Play gave none); days without the rate
// count for nothing.
class WeightedRate {
public:
    void add(const VitalsDay& day, std::optional<double> rate) {
        // Without branches on the rate's presence, which varies from day to day.
        const double w = rate ? (day.users ? static_cast<double>(*day.users) : 1.0) : 0.0;
        weights_ += w;
        sum_ += rate.value_or(0.0) * w;
    }
    // None when no day had the rate with a weight.
    std::optional<double> value() const {
        if (weights_ == 0) return std::nullopt;
        return sum_ / weights_;
    }

private:
    double weights_ = 0, sum_ = 0;
};
