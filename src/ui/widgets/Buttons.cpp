/*
 * Builds the push buttons of the pages from one helper that sets the cursor and a style sheet on
 * the button itself. A widget's own sheet wins over the application's where both set a property,
 * so each look states only what differs, and the rest still comes from the application's sheet.
 */
#include "ui/widgets/Buttons.h"

#include "ui/theme/Theme.h"

#include <QPushButton>

namespace {
QPushButton* button(const QString& text, const QString& style, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(style);
    return b;
}
} // namespace

// Sets no background, so the primary fill and its hover shade come from the application's sheet.
// Focus uses the text colour because the normal border has the colour of the fill.
QPushButton* filledButton(const QString& text, QWidget* parent) {
    return button(text,
                  QStringLiteral("QPushButton { font-weight: 600; border: 1px solid %1; }"
                                 "QPushButton:focus { border-color: %2; }")
                      .arg(Theme::primary.name(), Theme::text.name()),
                  parent);
}

// The hover tint is written as HexArgb because the plain colour name would drop its alpha. The
// border stays 1 px wide and only changes colour on focus, so the button keeps its size.
QPushButton* outlinedButton(const QString& text, const QColor& color, QWidget* parent) {
    return button(
        text,
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                       " padding: 7px 14px; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:focus { border-color: %1; }")
            .arg(color.name(), Theme::border.name(), Theme::alpha(color, 0.1).name(QColor::HexArgb)),
        parent);
}

// The transparent border holds the place of the focus border, so the text does not shift when
// focus arrives.
QPushButton* textButton(const QString& text, QWidget* parent) {
    return button(
        text,
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid transparent;"
                       " padding: 6px 8px; font-weight: 600; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:focus { border-color: %1; }")
            .arg(Theme::primary.name(), Theme::alpha(Theme::primary, 0.1).name(QColor::HexArgb)),
        parent);
}

// The caller must make the chip checkable for the checked look to appear. Rule order matters:
// checked comes after hover and keeps its tint under the pointer, and focus comes last so its
// border shows on a checked chip too.
QPushButton* chip(const QString& text, QWidget* parent) {
    return button(text,
                  QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 14px; padding: 4px 12px; font-size: 12px; }"
                                 "QPushButton:hover { background: %4; }"
                                 "QPushButton:checked { background: %5; color: %6; border-color: %6; }"
                                 "QPushButton:focus { border-color: %2; }")
                      .arg(Theme::surface.name(), Theme::text.name(), Theme::line.name(),
                           Theme::raised.name(), Theme::alpha(Theme::primary, 0.18).name(QColor::HexArgb),
                           Theme::primary.name()),
                  parent);
}
