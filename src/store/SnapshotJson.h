#pragma once

#include "core/JsonWriter.h"
#include "core/Records.h"
#include "store/FileStamp.h"

#include <functional>
#include <optional>
#include <string>

// The stored form of a snapshot, `snapshot.json`.
namespace SnapshotJson {
std::string write(const Snapshot& s);
// The same text, handed to `sink` piece by piece.
void write(const Snapshot& s, const JsonWriter::Sink& sink);
// Gives nothing when the text is not JSON, not an object, or breaks any reading rule anywhere. Read piece by
// piece, so that only one app's parse is in memory at a time; `release`, when given, is told each time the
// text before that offset is no longer needed.
using Release = std::function<void(size_t upTo)>;
std::optional<Snapshot> read(std::string_view text, const Release& release = {});

// The preview kept beside the snapshot file: what the first frame shows, in the same form but for the daily
// series, written as packed columns, each app's reviews reduced to their marks, and no countries or errors,
// which only an app's page shows; with the stamp of the snapshot file it was made from. Small enough to read
// before the first frame.
void writePreview(const Snapshot& s, const FileStamp& of, const JsonWriter::Sink& sink);
struct Preview {
    Snapshot snapshot; // partial
    FileStamp of;
};
// How many parts a preview is written in, for as many threads to read side by side.
inline constexpr size_t kPreviewParts = 8;
// Read with up to `threads` threads.
std::optional<Preview> readPreview(std::string_view text, unsigned threads = 2);
} // namespace SnapshotJson
