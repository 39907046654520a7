#pragma once

#include "core/JsonWriter.h"
#include "core/Records.h"
#include "store/FileStamp.h"

#include <optional>
#include <string>

// The stored form of a snapshot, `snapshot.json`.
namespace SnapshotJson {
std::string write(const Snapshot& s);
// The same text, handed to `sink` piece by piece.
void write(const Snapshot& s, const JsonWriter::Sink& sink);
// Takes the text by value: it is released as soon as it has been parsed, to keep the peak small.
// Gives nothing when the text is not JSON, not an object, or breaks any reading rule anywhere.
std::optional<Snapshot> read(std::string text);

// The preview kept beside the snapshot file: the same form, but each app's reviews reduced to their marks,
// and the stamp of the snapshot file it was made from. Small enough to read before the first frame.
void writePreview(const Snapshot& s, const FileStamp& of, const JsonWriter::Sink& sink);
struct Preview {
    Snapshot snapshot; // partial
    FileStamp of;
};
std::optional<Preview> readPreview(std::string text);
} // namespace SnapshotJson
