/*
 * Tells a missing snapshot file from a damaged one, mapping, parsing and releasing it app by app.
 */
#include "store/SnapshotFile.h"

#include "store/SnapshotJson.h"

StoredSnapshot readSnapshotFile(const LocalFiles& files, const QString& name) {
    const std::optional<MappedFile> mapped = files.tryMapNow(name);
    if (!mapped) return {};
    return {true, SnapshotJson::read(mapped->text(), [&mapped](size_t upTo) { mapped->release(upTo); })};
}
