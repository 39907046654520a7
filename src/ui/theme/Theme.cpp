#include "ui/theme/Theme.h"

#include "ui/theme/Icons.h"
#include "ui/theme/PlainToolTips.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

QColor Theme::alpha(const QColor& c, double opacity) {
    QColor out = c;
    out.setAlphaF(static_cast<float>(opacity));
    return out;
}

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
    Style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return Theme::kTooltipDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};
} // namespace

void Theme::apply(QApplication& app) {
    Icons::load();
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
    p.setColor(QPalette::HighlightedText, background);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, grey);
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::BrightText, error);
    p.setColor(QPalette::Disabled, QPalette::Text, grey);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    p.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    app.setPalette(p);

    // Text colours come from the palette, so a label's own palette colour is not overruled here.
    app.setStyleSheet(
        QStringLiteral(R"(
        QMainWindow, QDialog { background: %2; }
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
            .arg(green.name(), green.lighter(115).name(), QStringLiteral("rgba(88, 166, 255, 46)")));
}
