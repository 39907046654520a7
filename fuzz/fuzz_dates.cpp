// Feeds arbitrary text through the date parsers, and what they accept back through the writers: a moment
// read from a file must write back to the same moment.
#include "core/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto day = parseDay(text)) {
        const DateTime midnight = DateTime::localMidnight(*day);
        if (midnight.date() != *day) std::abort();
        (void)dayKey(*day);
    }
    if (const auto t = DateTime::parse(text)) {
        const auto back = DateTime::parse(t->iso());
        if (!back || (t->utc && back->us != t->us)) std::abort();
        (void)t->date();
        (void)t->seconds();
    }
    return 0;
}
