#pragma once

#include <QColor>
#include <QFont>

class QApplication;

// The one dark theme of the app, built from the fixed colours.
namespace Theme {
inline const QColor background{0x0D, 0x11, 0x17};
inline const QColor surface{0x16, 0x1B, 0x22};
inline const QColor primary{0x58, 0xA6, 0xFF};
inline const QColor secondary{0x03, 0xDA, 0xC6};
inline const QColor error{0xCF, 0x66, 0x79};
inline const QColor text{0xE6, 0xED, 0xF3};
inline const QColor grey{0x8B, 0x94, 0x9E};
inline const QColor green{0x3F, 0xB9, 0x50};
inline const QColor amber{0xD2, 0x99, 0x22};
inline const QColor red{0xF8, 0x51, 0x49};
inline const QColor blue{0x58, 0xA6, 0xFF};
inline const QColor border{0x30, 0x36, 0x3D};
// Card edges, dividers and grid lines.
inline const QColor line{0x2A, 0x32, 0x40};
// Selected and hovered rows, placeholders, chart tooltips.
inline const QColor raised{0x1C, 0x23, 0x30};
inline const QColor purple{0xA3, 0x71, 0xF7};

// How long the pointer rests before a tooltip shows, such as a status pill's help.
inline constexpr int kTooltipDelayMs = 400;

// A colour at the given opacity (0 to 1).
QColor alpha(const QColor& c, double opacity);
// The app's text font at a pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// Palette, style sheet, icon font, and tooltips shown as plain text.
void apply(QApplication& app);
} // namespace Theme
