// Feeds arbitrary error issue answers to the vitals reader; only its own failures may escape.
#include "core/Errors.h"
#include "google/VitalsSource.h"

#include <cstddef>
#include <cstdint>
#include <simdjson.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(reinterpret_cast<const char*>(data), size).get(root)) return 0;
    try {
        for (const ErrorIssue& issue : parseIssues(root)) {
            (void)issue.shortId();
            if (issue.lastSeen) (void)issue.lastSeen->iso();
        }
    } catch (const FormatError&) {
        // A non-text time or a list element that is not an object fails the answer by design.
    }
    return 0;
}
