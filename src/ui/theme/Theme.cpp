/*
 * Keeps one shared set of colours and turns it into the look of the Qt application. Theme::use
 * fills the colours for a scheme and contrast; Theme::apply then copies them into the style,
 * palette and style sheet, so it has to run after use, and again after each change. Code that
 * copied a colour earlier keeps the old one until it is built again. The contrast helpers measure
 * against the shared surfaces, so their results also depend on the last use.
 */
#include "ui/theme/Theme.h"

#include "ui/theme/PlainToolTips.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>

namespace {
// look() returns a reference to this, so a caller that wants to compare with the look before a
// change has to keep a copy.
Theme::Look current;

// Relative luminance as WCAG defines it.
double luminance(const QColor& c) {
    // Undoes the sRGB curve, linear near black and a power above it, because luminance adds up
    // light and not stored values. White comes to 1 and black to 0.
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

// The order of steps matters: `current` is set first because readable() takes the scheme from it,
// the base colours come next, and the high contrast part then adjusts those.
void Theme::use(Look look) {
    current = look;
    const bool dark = look.scheme == Scheme::dark;
    // The meaning colours keep their roles in both looks; on light surfaces they are the darker shades that
    // text in them needs.
    if (dark) {
        background = QColor(0x0D, 0x11, 0x17);
        surface = QColor(0x16, 0x1B, 0x22);
        raised = QColor(0x1C, 0x23, 0x30);
        border = QColor(0x30, 0x36, 0x3D);
        line = QColor(0x2A, 0x32, 0x40);
        text = QColor(0xE6, 0xED, 0xF3);
        grey = QColor(0x8B, 0x94, 0x9E);
        green = QColor(0x3F, 0xB9, 0x50);
        amber = QColor(0xD2, 0x99, 0x22);
        red = QColor(0xF8, 0x51, 0x49);
        blue = QColor(0x58, 0xA6, 0xFF);
        purple = QColor(0xA3, 0x71, 0xF7);
        secondary = QColor(0x03, 0xDA, 0xC6);
        error = QColor(0xCF, 0x66, 0x79);
    } else {
        background = QColor(0xF6, 0xF8, 0xFA);
        surface = QColor(0xFF, 0xFF, 0xFF);
        raised = QColor(0xEA, 0xEE, 0xF2);
        border = QColor(0xD0, 0xD7, 0xDE);
        line = QColor(0xD8, 0xDE, 0xE4);
        text = QColor(0x1F, 0x23, 0x28);
        grey = QColor(0x57, 0x60, 0x6A);
        green = QColor(0x17, 0x6F, 0x2C);
        amber = QColor(0x8A, 0x5C, 0x00);
        red = QColor(0xC4, 0x1E, 0x2A);
        blue = QColor(0x08, 0x60, 0xCA);
        purple = QColor(0x75, 0x46, 0xD3);
        secondary = QColor(0x00, 0x7A, 0x70);
        error = QColor(0xC4, 0x1E, 0x2A);
    }
    if (look.highContrast) {
        // Secondary text as plain as the rest, edges as strong as the text.
        text = dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x00, 0x00, 0x00);
        grey = dark ? QColor(0xD0, 0xD7, 0xDE) : QColor(0x30, 0x36, 0x3D);
        // Has to follow the new grey, which both edges take over.
        border = line = grey;
        background = dark ? QColor(0x00, 0x00, 0x00) : QColor(0xFF, 0xFF, 0xFF);
        surface = background;
        // Runs after the surfaces are set, since readable() measures against them. Each colour is
        // first moved away from the ground, then further if it still falls short.
        for (QColor* c : {&green, &amber, &red, &blue, &purple})
            *c = readable(dark ? c->lighter(125) : c->darker(115));
    }
    // Taken last, so that it gets the blue adjusted for high contrast.
    primary = blue;
}

const Theme::Look& Theme::look() {
    return current;
}

// The WCAG ratio, from 1 for equal luminance to 21 for black on white: (1 + 0.05) / (0 + 0.05).
// The order of the arguments does not matter, and their alpha is ignored.
double Theme::contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Moves a colour away from the ground in steps of 6 percent until it reaches 4.5 to 1, the WCAG
// minimum for normal text, on both raised and plain surfaces. One that already does comes back as
// it was.
QColor Theme::readable(const QColor& c) {
    // Raised rows are the least contrasting ground text is drawn on.
    QColor out = c;
    const bool dark = current.scheme == Scheme::dark;
    // The limit ends the loop for a colour that scaling cannot move: black stays black however
    // often lighter() multiplies its value.
    for (int step = 0; step < 40 && std::min(contrast(out, raised), contrast(out, surface)) < 4.5; ++step)
        out = dark ? out.lighter(106) : out.darker(106);
    out.setAlpha(c.alpha());
    return out;
}

// The opacity replaces the colour's own alpha; it does not multiply it.
QColor Theme::alpha(const QColor& c, double opacity) {
    QColor out = c;
    out.setAlphaF(static_cast<float>(opacity));
    return out;
}

// Gives the opaque colour that painting `c` at `opacity` over `ground` would show, for use where
// nothing should shine through. Any alpha `c` already has is dropped.
QColor Theme::over(const QColor& c, double opacity, const QColor& ground) {
    // At the opacity the translucent colour would have had, in 8 bits.
    const float a = alpha(c, opacity).alphaF();
    // Opacity 0 yields the ground and 1 the top colour; white at about a quarter over black gives
    // about 0.25 in each channel.
    const auto mix = [a](float top, float under) { return under + (top - under) * a; };
    return QColor::fromRgbF(mix(c.redF(), ground.redF()), mix(c.greenF(), ground.greenF()),
                            mix(c.blueF(), ground.blueF()));
}

// Starts from the application's font to keep its family, and replaces only size and weight.
QFont Theme::font(int pixelSize, QFont::Weight weight) {
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

namespace {
// Fusion, with tooltips after a shorter rest.
class Style : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style it wraps.
    Style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        // The one hint answered here; the others go on to Fusion.
        if (hint == SH_ToolTip_WakeUpDelay) return Theme::kTooltipDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};
} // namespace

// The style sheet's first arg call fills %1 to %9 and the second %10 to %12, each in ascending
// order of the numbers present. Dropping a number from the sheet would therefore shift the later
// colours onto the wrong places. Focused buttons trade padding for their border so they keep their
// size: 8 pixels without a border become 6 plus a border of 2.
void Theme::apply(QApplication& app) {
    // The application owns the style and deletes the one it replaces, so each call needs a new
    // object.
    app.setStyle(new Style);
    PlainToolTips::install(app);

    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, background);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, primary);
    // The page background serves as ink on the accent colour, dark on light blue or light on dark
    // blue.
    p.setColor(QPalette::HighlightedText, background);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, grey);
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::BrightText, error);
    // The calls above set a role for all groups, disabled included, so these have to come after
    // them or be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, grey);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    p.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    app.setPalette(p);

    // Text colours come from the palette, so a label's own palette colour is not overruled here. Windows and
    // dialogs take their background from the palette too: a rule for them would paint it a second time.
    app.setStyleSheet(
        QStringLiteral(R"(
        QToolTip { background: %3; color: %1; border: 1px solid %4; padding: 4px; }
        QPushButton { background: %5; color: %2; border: none; border-radius: 6px; padding: 8px 16px; }
        QPushButton:hover { background: %6; }
        QPushButton:disabled { background: %4; color: %7; }
        QPushButton:focus { border: 2px solid %1; padding: 6px 14px; }
        QPushButton[kind="green"] { background: %10; color: %2; }
        QPushButton[kind="green"]:hover { background: %11; }
        QPushButton[kind="outlined"] { background: transparent; color: %5; border: 1px solid %4; padding: 7px 15px; }
        QPushButton[kind="outlined"]:hover { background: %9; }
        QPushButton[kind="text"] { background: transparent; color: %7; padding: 6px 10px; }
        QPushButton[kind="text"]:hover { background: %9; color: %1; }
        QPushButton[kind="outlined"]:focus, QPushButton[kind="text"]:focus { border: 2px solid %5; }
        QPushButton[kind="chip"] { background: transparent; color: %1; border: 1px solid %4; border-radius: 13px;
                                   padding: 3px 12px; }
        QPushButton[kind="chip"]:checked { background: %12; color: %5; border-color: %5; }
        QPushButton[kind="chip"]:focus { border: 2px solid %5; }
        QLineEdit { background: %3; border: 1px solid %8; border-radius: 8px; padding: 6px 8px; color: %1; }
        QLineEdit:focus { border-color: %5; }
        QComboBox, QDateEdit { background: %3; border: 1px solid %8; border-radius: 8px; padding: 5px 10px;
                               color: %1; }
        QComboBox:hover, QDateEdit:hover { border-color: %4; }
        QComboBox:focus, QDateEdit:focus { border-color: %5; }
        QComboBox::drop-down, QDateEdit::drop-down { border: none; width: 22px; }
        QComboBox::down-arrow, QDateEdit::down-arrow { image: url(:/assets/arrow-down.svg); width: 12px;
                                                       height: 12px; }
        QComboBox QAbstractItemView { background: %3; border: 1px solid %8; color: %1;
                                      selection-background-color: %9; outline: none; }
        QMenu { background: %3; border: 1px solid %8; padding: 4px; }
        QMenu::item { padding: 6px 24px 6px 28px; border-radius: 6px; color: %1; }
        QMenu::item:selected { background: %9; }
        QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
        QScrollBar::handle:vertical { background: %4; border-radius: 3px; min-height: 32px; }
        QScrollBar::handle:vertical:hover { background: %7; }
        QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
        QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
    )")
            .arg(text.name(), background.name(), surface.name(), border.name(), primary.name(),
                 primary.lighter(115).name(), grey.name(), line.name(), raised.name())
            .arg(green.name(), green.lighter(115).name(),
                 QStringLiteral("rgba(%1, %2, %3, 46)").arg(blue.red()).arg(blue.green()).arg(blue.blue())));
}
