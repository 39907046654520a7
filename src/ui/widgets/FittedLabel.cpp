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

std::pair<int, QString> FittedLabel::fitted() const {
    const int room = contentsRect().width();
    QFont f = font();
    const auto width = [&](int size) {
        f.setPixelSize(size);
        return QFontMetrics(f).horizontalAdvance(text());
    };
    const auto fits = [&](int size) { return width(size) <= room; };
    const int full = width(pixelSize_);
    if (full <= room) return {pixelSize_, text()};
    // The largest size that fits. Widths grow about in step with the size, so the search starts at the size
    // that should just fit rather than stepping down from the full one: each size tried is a font to load.
    const int guess =
        full > 0 ? static_cast<int>(static_cast<qint64>(pixelSize_) * std::max(room, 0) / full) : 0;
    int size = std::min(std::max(guess, minPixelSize_), pixelSize_ - 1);
    while (size >= minPixelSize_ && !fits(size))
        --size;
    if (size >= minPixelSize_) {
        while (size + 1 < pixelSize_ && fits(size + 1))
            ++size;
        return {size, text()};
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
