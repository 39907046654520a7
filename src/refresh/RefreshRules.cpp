/*
 * Compares microseconds since the last console read with the limit; a first read is due.
 */
#include "refresh/RefreshRules.h"

bool shouldReadConsole(bool readConsole, std::optional<DateTime> lastRead, bool storeLive, DateTime now) {
    if (!readConsole) return false;
    if (!lastRead) return true;
    const std::int64_t limit = storeLive ? 604'800'000'000LL : 21'600'000'000LL;
    return now.us - lastRead->us >= limit;
}
