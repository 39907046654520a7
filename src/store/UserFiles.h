#pragma once

#include "store/LocalFiles.h"

#include <QString>
#include <string>
#include <string_view>

// Files the user picks or names in a dialog, anywhere outside the data folder: a key to import, an export.
namespace UserFiles {
// The whole file as bytes; fails with a readable FileError when it cannot be read or is over `maxBytes`.
std::string read(const QString& path, qint64 maxBytes);
// Replaces the file with the text, through a temporary file where the folder allows it, so a failed write
// never leaves half a file; fails with a readable FileError.
void write(const QString& path, std::string_view text);
} // namespace UserFiles
