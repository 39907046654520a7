// Feeds arbitrary network report answers to the AdMob report reader; only its own failures may escape.
#include "core/Errors.h"
#include "google/AdMobSource.h"

#include <cstddef>
#include <cstdint>
#include <simdjson.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(reinterpret_cast<const char*>(data), size).get(root)) return 0;
    try {
        (void)parseNetworkReport(networkReportJson(root));
    } catch (const FormatError&) {
        // A malformed eight-character date fails the report by design.
    }
    return 0;
}
