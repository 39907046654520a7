// Feeds arbitrary key files to the .p8 reader: it either yields a key or raises its format message.
#include "appstore/P8Key.h"
#include "core/Errors.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const EcPrivateKey key = parseP8(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)fixed32(key.d.get());
    } catch (const FormatError&) {
    }
    return 0;
}
