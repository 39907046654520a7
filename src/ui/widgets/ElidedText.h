#pragma once

#include <QFont>
#include <QString>

// Text wrapped at a width and cut to at most `maxLines` lines, the last one ending in an ellipsis when text
// was left out; the lines are joined by line breaks.
QString elidedLines(const QString& text, const QFont& font, int width, int maxLines);
