#pragma once

#include "core/Records.h"
#include "store/LocalFiles.h"

#include <optional>

// A stored snapshot file as start-up reads it: mapped and read app by app, giving back what has been read,
// so that the text and a parse of all of it are never in memory at once.
struct StoredSnapshot {
    bool present = false;
    std::optional<Snapshot> snapshot; // none when the file is damaged
};
// Throws FileError when the file is there but cannot be read.
StoredSnapshot readSnapshotFile(const LocalFiles& files, const QString& name);
