/*
 * Converts between moments, calendar days and ISO 8601 text. A moment is a count of microseconds
 * since 1970 in UTC, plus a flag that says whether it is shown in UTC or local time. Reading goes
 * from text through parseIso to a day number and a microsecond sum, with LocalZone supplying the
 * offset when the text names no zone; writing takes the same path backwards through wallMicros.
 * Divisions that may meet negative values round down, so times before 1970 land on the right
 * second and day.
 */
#include "core/DateTime.h"

#include "core/LocalZone.h"

#include <charconv>
#include <chrono>

namespace {
constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the year's end.
    y -= m <= 2;
    // An era is 400 years, or 146,097 days, after which the calendar repeats. The adjustment
    // rounds negative years down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year; (153 * month + 2) / 5 reproduces the lengths of 31 and 30 days.
    // 1 January is day 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01 to 1970-01-01. For that last date: 4 * 146097 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t y;
    unsigned m, d;
};

// Calendar days reach QDate through its Julian day: ISO text counts years astronomically (year 0 is 1 BC),
// QDate has no year 0.
constexpr std::int64_t kJulianDayOf1970 = 2'440'588;

QDate qDate(std::int64_t days) {
    return QDate::fromJulianDay(days + kJulianDayOf1970);
}

std::int64_t daysOf(QDate day) {
    return day.toJulianDay() - kJulianDayOf1970;
}

Civil civilFromDays(std::int64_t z) {
    // The inverse of daysFromCivil: shifts the origin to 0000-03-01, then splits off eras, years
    // and months.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365; the last term keeps the final day of the era
    // in year 399. Day 135080 gives 134991 / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month back: 0 to 9 are March to December, 10 and 11 are January and
    // February, for which the return below adds a year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Rounds towards minus infinity, where plain division rounds to zero: floorDiv(-1, 1000000) is
    // -1. The divisor must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool validDate(std::int64_t y, int m, int d) {
    // The month is checked first because it indexes the table.
    if (m < 1 || m > 12 || d < 1) return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The range a moment can hold: 100,000,000 days either side of 1970, far inside 64-bit microseconds.
bool holdable(std::int64_t days) {
    return days <= 100'000'000 && days >= -100'000'000;
}

std::int64_t wallMicrosToUtc(std::int64_t wallMicros) {
    const std::int64_t wallSeconds = floorDiv(wallMicros, kMicrosPerSecond);
    // The offset is looked up in whole seconds, but subtracted from the full value, so the
    // fraction survives. At an offset of 10,800 s, 03:00 on the wall is 00:00 UTC.
    return wallMicros - static_cast<std::int64_t>(LocalZone::offsetAtWall(wallSeconds)) * kMicrosPerSecond;
}

// Wall-clock microseconds of a moment in its own zone.
std::int64_t wallMicros(const DateTime& t) {
    if (t.utc) return t.us;
    const std::int64_t s = floorDiv(t.us, kMicrosPerSecond);
    return t.us + static_cast<std::int64_t>(LocalZone::offsetAtUtc(s)) * kMicrosPerSecond;
}

// Writes `v` (below 10^width) as exactly `width` digits.
char* putDigits(char* p, std::int64_t v, int width) {
    // Fills from the right, which pads with zeros: 7 at width 2 is "07". A negative value would
    // not give digits.
    for (int i = width - 1; i >= 0; --i, v /= 10)
        p[i] = static_cast<char>('0' + v % 10);
    return p + width;
}

// A four-digit year; other years in ISO 8601's expanded form, a sign and six digits, which the parser reads
// back. A moment holds no year beyond six digits.
char* putYear(char* buf, std::int64_t y) {
    // 2024 is written "2024", 12024 "+012024" and -1 "-000001".
    if (y >= 0 && y <= 9999) return putDigits(buf, y, 4);
    *buf++ = y < 0 ? '-' : '+';
    return putDigits(buf, y < 0 ? -y : y, 6);
}

// A small cursor over ISO text.
struct Cursor {
    std::string_view s;
    size_t i = 0;
    bool done() const { return i >= s.size(); }
    // The end reads as a NUL character, so take of an ordinary character simply fails there.
    char peek() const { return done() ? '\0' : s[i]; }
    // Moves on only if all n digits are there, so after a failure the caller can try something
    // else at the same place.
    bool digits(int n, std::int64_t& v) {
        if (i + n > s.size()) return false;
        v = 0;
        for (int k = 0; k < n; ++k) {
            const char c = s[i + k];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        i += n;
        return true;
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++i;
        return true;
    }
};

struct Parsed {
    std::int64_t y = 0;
    int mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    std::int64_t micro = 0;
    bool hasTime = false, utc = false;
    std::optional<int> offsetSeconds;
};

std::optional<Parsed> parseIso(std::string_view text) {
    Cursor c{text};
    Parsed p;
    int sign = 1;
    // A sign announces the six-digit year; without one, exactly four digits are read.
    if (c.peek() == '+' || c.peek() == '-') {
        sign = c.peek() == '-' ? -1 : 1;
        ++c.i;
        if (!c.digits(6, p.y)) return std::nullopt;
    } else if (!c.digits(4, p.y)) {
        return std::nullopt;
    }
    p.y *= sign;
    std::int64_t v = 0;
    // Both "2024-05-06" and "20240506" pass, but a dash after the year demands one after the
    // month.
    const bool dashed = c.take('-');
    if (!c.digits(2, v)) return std::nullopt;
    p.mo = static_cast<int>(v);
    if (dashed && !c.take('-')) return std::nullopt;
    if (!c.digits(2, v)) return std::nullopt;
    p.d = static_cast<int>(v);
    if (!validDate(p.y, p.mo, p.d)) return std::nullopt;
    if (c.done()) return p;
    if (c.peek() != 'T' && c.peek() != 't' && c.peek() != ' ') return std::nullopt;
    ++c.i;
    p.hasTime = true;
    // Hour 24 is let through; the later sum carries it over, so 24:00 becomes 00:00 of the next
    // day.
    if (!c.digits(2, v) || v > 24) return std::nullopt;
    p.h = static_cast<int>(v);
    // A colon after the hour promises minutes, and one after the minutes promises seconds: "12"
    // and "1230" pass, "12:" and "12:30:" do not.
    const bool colons = c.take(':');
    if (c.digits(2, v)) {
        if (v > 59) return std::nullopt;
        p.mi = static_cast<int>(v);
        if (!colons || c.take(':')) {
            if (c.digits(2, v)) {
                if (v > 59) return std::nullopt;
                p.sec = static_cast<int>(v);
                if (c.take('.') || c.take(',')) {
                    int n = 0;
                    std::int64_t frac = 0;
                    while (!c.done() && c.peek() >= '0' && c.peek() <= '9') {
                        // Digits after the sixth are read but dropped, not rounded: ".1234567"
                        // gives 123456.
                        if (n < 6) frac = frac * 10 + (c.peek() - '0');
                        ++n;
                        ++c.i;
                    }
                    if (n == 0) return std::nullopt;
                    // Scales short fractions up to microseconds: ".5" becomes 500000.
                    for (int k = n; k < 6; ++k)
                        frac *= 10;
                    p.micro = frac;
                }
            } else if (colons) {
                return std::nullopt;
            }
        }
    } else if (colons) {
        return std::nullopt;
    }
    if (c.done()) return p;
    if (c.take('Z') || c.take('z')) {
        p.utc = true;
        return c.done() ? std::optional(p) : std::nullopt;
    }
    if (c.peek() != '+' && c.peek() != '-') return std::nullopt;
    // The sign is kept apart from the hours so that "-00:30" stays negative.
    const int offSign = c.peek() == '-' ? -1 : 1;
    ++c.i;
    std::int64_t oh = 0, om = 0;
    if (!c.digits(2, oh)) return std::nullopt;
    c.take(':');
    if (!c.done() && !c.digits(2, om)) return std::nullopt;
    if (!c.done()) return std::nullopt;
    // The offset is not remembered: the moment is converted and shown in UTC from then on.
    p.utc = true;
    p.offsetSeconds = offSign * static_cast<int>(oh * 3600 + om * 60);
    return p;
}
} // namespace

DateTime DateTime::now() {
    using namespace std::chrono;
    return {duration_cast<microseconds>(system_clock::now().time_since_epoch()).count(), false};
}

DateTime DateTime::localMidnight(QDate day) {
    return localFromWall(day, 0, 0, 0);
}

DateTime DateTime::localFromWall(QDate day, int h, int m, int s, int micro) {
    const std::int64_t days = daysOf(day);
    // The parts are simply added, so the day count must come first to make the sum 64-bit.
    const std::int64_t wall = (days * kSecondsPerDay + h * 3600 + m * 60 + s) * kMicrosPerSecond + micro;
    return {wallMicrosToUtc(wall), false};
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    const auto p = parseIso(text);
    if (!p) return std::nullopt;
    const std::int64_t days = daysFromCivil(p->y, p->mo, p->d);
    // Checked before the multiplication, which could overflow for years of six digits.
    if (!holdable(days)) return std::nullopt;
    std::int64_t micros =
        (days * kSecondsPerDay + p->h * 3600 + p->mi * 60 + p->sec) * kMicrosPerSecond + p->micro;
    // Text without a zone is local wall time, and a bare date is local midnight.
    if (!p->utc) return DateTime{wallMicrosToUtc(micros), false};
    // "12:00+03:00" is 12:00 minus 10,800 s, so 09:00 UTC.
    if (p->offsetSeconds) micros -= static_cast<std::int64_t>(*p->offsetSeconds) * kMicrosPerSecond;
    return DateTime{micros, true};
}

QDate DateTime::date() const {
    // The day depends on the flag: one instant can fall on different dates in UTC and in local
    // time.
    return qDate(floorDiv(wallMicros(*this), kSecondsPerDay * kMicrosPerSecond));
}

void DateTime::appendIso(std::string& out) const {
    const std::int64_t wall = wallMicros(*this);
    const std::int64_t days = floorDiv(wall, kSecondsPerDay * kMicrosPerSecond);
    // Between zero and one day even before 1970, thanks to the rounding down; putDigits relies on
    // that.
    const std::int64_t inDay = wall - days * kSecondsPerDay * kMicrosPerSecond;
    const Civil c = civilFromDays(days);
    const std::int64_t secs = inDay / kMicrosPerSecond;
    const std::int64_t micro = inDay % kMicrosPerSecond;
    // Built in one buffer and appended once: the files hold hundreds of thousands of these.
    char buf[32];
    char* p = putYear(buf, c.y);
    *p++ = '-';
    p = putDigits(p, c.m, 2);
    *p++ = '-';
    p = putDigits(p, c.d, 2);
    *p++ = 'T';
    p = putDigits(p, secs / 3600, 2);
    *p++ = ':';
    p = putDigits(p, secs / 60 % 60, 2);
    *p++ = ':';
    p = putDigits(p, secs % 60, 2);
    *p++ = '.';
    // Whole milliseconds take three digits, anything finer six: 250000 µs is "250", 1500 µs is
    // "001500".
    p = micro % 1000 == 0 ? putDigits(p, micro / 1000, 3) : putDigits(p, micro, 6);
    // Local moments carry no offset, so their text is read back in whatever zone the reader has.
    if (utc) *p++ = 'Z';
    out.append(buf, static_cast<size_t>(p - buf));
}

std::string DateTime::iso() const {
    std::string s;
    appendIso(s);
    return s;
}

void appendDayKey(std::string& out, QDate day) {
    // The placeholder does not read back as a day: parseDay refuses month 00.
    if (!day.isValid()) {
        out += "0000-00-00";
        return;
    }
    const Civil c = civilFromDays(daysOf(day));
    char buf[16];
    char* p = putYear(buf, c.y);
    *p++ = '-';
    p = putDigits(p, c.m, 2);
    *p++ = '-';
    p = putDigits(p, c.d, 2);
    out.append(buf, static_cast<size_t>(p - buf));
}

std::string dayKey(QDate day) {
    std::string s;
    appendDayKey(s, day);
    return s;
}

std::optional<QDate> parseDay(std::string_view text) {
    const auto p = parseIso(text);
    if (!p) return std::nullopt;
    if (!p->hasTime) {
        // A day must be one a moment can hold.
        const std::int64_t days = daysFromCivil(p->y, p->mo, p->d);
        if (!holdable(days)) return std::nullopt;
        return qDate(days);
    }
    // A moment beyond the range a DateTime holds has no day.
    const auto moment = DateTime::parse(text);
    if (!moment) return std::nullopt;
    return moment->date();
}

std::int64_t DateTime::seconds() const {
    // Rounds down, so one microsecond before 1970 is second -1, not 0.
    return floorDiv(us, kMicrosPerSecond);
}
