/*
 * Finds a range's start by subtracting 24-hour days from local midnight, so a clock change in
 * between can move it off midnight.
 */
#include "present/Range.h"

#include "core/l10n.h"

namespace {
constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
} // namespace

std::string Range::label() const {
    const std::string n = std::to_string(days());
    return L10n::t(n + " gün", n + " days");
}

DateTime Range::start(DateTime now) const {
    return localToday(now).addMicros(-days() * kMicrosPerDay);
}

DateTime localToday(DateTime now) {
    return DateTime::localMidnight(now.toLocal().date());
}
