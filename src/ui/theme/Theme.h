#pragma once

#include <QColor>
#include <QFont>

class QApplication;

// The app's look: dark by default, or light, each also in a high-contrast form; the colours below are those
// of the look in force, set by `use` before the screens are built.
namespace Theme {
enum class Scheme { dark, light };
struct Look {
    Scheme scheme = Scheme::dark;
    bool highContrast = false;
    friend bool operator==(const Look&, const Look&) = default;
};

inline QColor background{0x0D, 0x11, 0x17};
inline QColor surface{0x16, 0x1B, 0x22};
inline QColor primary{0x58, 0xA6, 0xFF};
inline QColor secondary{0x03, 0xDA, 0xC6};
inline QColor error{0xCF, 0x66, 0x79};
inline QColor text{0xE6, 0xED, 0xF3};
inline QColor grey{0x8B, 0x94, 0x9E};
inline QColor green{0x3F, 0xB9, 0x50};
inline QColor amber{0xD2, 0x99, 0x22};
inline QColor red{0xF8, 0x51, 0x49};
inline QColor blue{0x58, 0xA6, 0xFF};
inline QColor border{0x30, 0x36, 0x3D};
// Card edges, dividers and grid lines.
inline QColor line{0x2A, 0x32, 0x40};
// Selected and hovered rows, placeholders, chart tooltips.
inline QColor raised{0x1C, 0x23, 0x30};
inline QColor purple{0xA3, 0x71, 0xF7};

// Sets the colours of a look; the screens built afterwards show it.
void use(Look look);
const Look& look();
// The contrast ratio of two colours as WCAG defines it, from 1 to 21.
double contrast(const QColor& a, const QColor& b);
// A colour from outside the theme (a status's), made darker or lighter until text in it reads on the raised
// rows and cards of the look in force (WCAG AA, 4.5:1); unchanged when it already does.
QColor readable(const QColor& c);

// How long the pointer rests before a tooltip shows, such as a status pill's help.
inline constexpr int kTooltipDelayMs = 400;

// A colour at the given opacity (0 to 1).
QColor alpha(const QColor& c, double opacity);
// The same colour laid over `ground`, as one opaque colour: large areas fill several times faster than
// with a translucent one.
QColor over(const QColor& c, double opacity, const QColor& ground);
// The app's text font at a pixel size and weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// Palette and style sheet of the look in force, icon font, and tooltips shown as plain text.
void apply(QApplication& app);
} // namespace Theme
