#pragma once

#include <QString>
#include <string>

// The text of a file the user picked or dropped (a client file, a private key); a `FileError` with the
// reason when it cannot be read or is larger than any such file (`maxBytes`).
std::string readChosenFile(const QString& path, qint64 maxBytes = 1 << 20);
