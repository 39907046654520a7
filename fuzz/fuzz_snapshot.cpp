// Feeds arbitrary files to the snapshot and preview readers: each yields a snapshot or nothing, a snapshot
// reads back the same after it is written again, and a preview reads the same however many threads share it.
#include "store/SnapshotJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t released = 0;
    const auto whole = SnapshotJson::read(text, [&released, size](size_t upTo) {
        // Released text is never needed again: offsets only grow, and stay inside the text.
        if (upTo < released || upTo > size) std::abort();
        released = upTo;
    });
    if (whole && SnapshotJson::read(SnapshotJson::write(*whole)) != whole) std::abort();
    // Read by two threads and by four, which gives the members after the apps one of their own: the same.
    const auto preview = SnapshotJson::readPreview(text, 2);
    if (preview && !preview->snapshot.partial) std::abort();
    const auto spread = SnapshotJson::readPreview(text, 4);
    if (spread.has_value() != preview.has_value() ||
        (preview && (spread->snapshot != preview->snapshot || spread->of != preview->of)))
        std::abort();
    return 0;
}
