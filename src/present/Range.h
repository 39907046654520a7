#pragma once

#include "core/DateTime.h"

#include <array>
#include <string>

// The period the figures cover, counted back from today's local midnight.
class Range {
public:
    enum Value { d7, d28, d90 };

    constexpr Range(Value v = d28) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // In the order offered to the user.
    static constexpr std::array<Value, 3> all() { return {d7, d28, d90}; }

    constexpr int days() const { return value_ == d7 ? 7 : value_ == d28 ? 28 : 90; }
    // "28 gün" / "28 days" in the language in force.
    std::string label() const;

    // Local midnight of the day of `now`, minus days × 24 hours: a fixed duration, not calendar days.
    DateTime start(DateTime now = DateTime::now()) const;
    // No upper bound: anything from the start on is inside, also tomorrow.
    bool contains(DateTime t, DateTime now = DateTime::now()) const { return t >= start(now); }

private:
    Value value_;
};

// Local midnight of the day of `now`.
DateTime localToday(DateTime now = DateTime::now());
