#pragma once

#include <QString>

// Writes the logo as `<dir>/<N>x<N>/apps/<name>.png` at every size desktops look for in the hicolor theme.
bool writeHicolorIcons(const QString& dir, const QString& name);
