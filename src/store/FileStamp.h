#pragma once

#include <cstdint>

// Tells one version of a file from another without reading it: its size and last change.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modifiedMs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
