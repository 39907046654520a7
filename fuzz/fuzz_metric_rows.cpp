// Feeds arbitrary metric set answers and refusals to the vitals reader; only its own failures may escape.
#include "core/Errors.h"
#include "google/VitalsSource.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <simdjson.h>
#include <string>

namespace {
// A figure that would spoil the snapshot file is a fault even when nothing crashes.
void check(const std::optional<double>& v) {
    if (v && !std::isfinite(*v)) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto day = freshnessEdgeFromError(ApiError(400, text)); day && !day->isValid())
        __builtin_trap();

    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text).get(root)) return 0;
    try {
        for (const VitalsDay& d : parseMetricRows(root)) {
            if (!d.day.isValid()) __builtin_trap();
            check(d.crashRate);
            check(d.userPerceivedCrashRate);
            check(d.anrRate);
            check(d.userPerceivedAnrRate);
        }
    } catch (const FormatError&) {
        // Malformed rows fail the answer by design.
    }
    try {
        if (const auto end = freshDailyEnd(root); end && !end->isValid()) __builtin_trap();
    } catch (const FormatError&) {
    }
    return 0;
}
