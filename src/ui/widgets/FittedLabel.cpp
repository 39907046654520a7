/*
 * Fits one line of text to the label's width at paint time, first by a smaller font and then by an
 * ellipsis. Nothing is stored, so each paint measures again with the current text and width.
 */
#include "ui/widgets/FittedLabel.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

#include <QPainter>
#include <QStyle>

// The minimum is capped at the full size, so at least one size is tried.
FittedLabel::FittedLabel(const QString& text, int pixelSize, int minPixelSize, const QColor& color,
                         QFont::Weight weight, QWidget* parent)
    : QLabel(text, parent), pixelSize_(pixelSize), minPixelSize_(std::min(minPixelSize, pixelSize)) {
    setTextFormat(Qt::PlainText);
    setFont(Theme::font(pixelSize, weight));
    setLabelColor(this, color);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FittedLabel::minimumSizeHint() const {
    // Room for an ellipsis: the layout may squeeze it that far.
    const QSize full = QLabel::minimumSizeHint();
    // The label's usual minimum is the whole text, which would keep a layout from ever squeezing
    // it.
    return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3), full.height()};
}

// With sizes 20 and 14, tries 20, 19 and so on down to 14, and elides at 14 if none fits.
std::pair<int, QString> FittedLabel::fitted() const {
    const int room = contentsRect().width();
    QFont f = font();
    for (int size = pixelSize_; size >= minPixelSize_; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(text()) <= room) return {size, text()};
    }
    f.setPixelSize(minPixelSize_);
    return {minPixelSize_, QFontMetrics(f).elidedText(text(), Qt::ElideRight, room)};
}

void FittedLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    update();
}

void FittedLabel::paintEvent(QPaintEvent* e) {
    const auto [size, shown] = fitted();
    // Replaces any tooltip set from outside, and sets it only on a change.
    if (const QString tip = shown == text() ? QString() : text(); toolTip() != tip) setToolTip(tip);
    // At full size the label draws itself, with its selection.
    if (size == pixelSize_ && shown == text()) return QLabel::paintEvent(e);
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(palette().color(foregroundRole()));
    style()->drawItemText(&p, contentsRect(), static_cast<int>(alignment()) | Qt::AlignVCenter, palette(),
                          isEnabled(), shown, foregroundRole());
}
