// Feeds arbitrary files to the snapshot and preview readers: each yields a snapshot or nothing, and a
// snapshot reads back the same after it is written again.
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
    if (const auto preview = SnapshotJson::readPreview(text); preview && !preview->snapshot.partial)
        std::abort();
    return 0;
}
