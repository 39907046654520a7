#pragma once

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A moment in time, held as local time or as UTC, as the stored files distinguish them.
struct DateTime {
    std::int64_t us = 0; // microseconds since 1970-01-01T00:00:00Z
    bool utc = false;

    static DateTime fromUtcMicros(std::int64_t us) { return {us, true}; }
    static DateTime localFromMicros(std::int64_t us) { return {us, false}; }
    // The current local time.
    static DateTime now();
    // Local midnight of a calendar day.
    static DateTime localMidnight(QDate day);
    static DateTime localFromWall(QDate day, int h, int m, int s, int micro = 0);

    // ISO 8601 with or without fraction, with `Z`, a numeric offset or no zone, or a plain day key.
    static std::optional<DateTime> parse(std::string_view text);

    DateTime toUtc() const { return {us, true}; }
    DateTime toLocal() const { return {us, false}; }
    // The calendar day of this moment in its own zone.
    QDate date() const;
    // ISO text: three fraction digits (six when microseconds are set), `Z` for UTC only.
    std::string iso() const;
    void appendIso(std::string& out) const;

    DateTime addMicros(std::int64_t d) const { return {us + d, utc}; }
    // Whole seconds since 1970, rounded down.
    std::int64_t seconds() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
    // Moments compare by instant, whatever their zone.
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.us <=> b.us; }
};

// Day key of a calendar day: `2025-03-07`.
std::string dayKey(QDate day);
void appendDayKey(std::string& out, QDate day);
// A day key back to the day; also accepts a full date-time (its date in its own zone).
std::optional<QDate> parseDay(std::string_view text);
