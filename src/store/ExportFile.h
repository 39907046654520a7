#pragma once

#include <QString>
#include <string_view>

// Replaces the file the user chose for an export with the text, through a temporary file where the folder
// allows it, so a failed write never leaves half a file; a `FileError` with the reason otherwise.
void writeExportFile(const QString& path, std::string_view text);
