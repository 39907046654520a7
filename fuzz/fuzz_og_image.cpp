// src/data/JsonRead.cpp src/data/Records.cpp The store page's preview image from any HTML.
#include "google/StatusSource.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto url = ogImage(html)) {
        // A found address is never empty and holds no quote, which would have ended the attribute.
        if (url->empty() || url->find('"') != std::string::npos || url->find('\'') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
