#pragma once

#include "core/JsonWriter.h"
#include "core/Records.h"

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
} // namespace SnapshotJson
