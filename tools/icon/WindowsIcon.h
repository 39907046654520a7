#pragma once

#include <QString>

// Writes the Windows executable's icon: the logo at 16 to 256 pixels, each a 32-bit PNG, in one .ico file.
bool writeWindowsIcon(const QString& path);
