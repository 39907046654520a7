/*
 * Draws a checkable chip by hand: a box, an optional dot, the label and a grey count. The size
 * hint and the painting use the same font, padding and gap, so a change to one must be made in the
 * other.
 */
#include "ui/widgets/FilterChip.h"

#include "ui/theme/Theme.h"

#include <QPainter>

namespace {
constexpr int kPad = 12;
constexpr int kDot = 8;
QFont chipFont() {
    return Theme::font(13, QFont::Medium);
}
// Between the label and the count, when there is one.
QString gap(const QString& count) {
    return count.isEmpty() ? QString() : QStringLiteral("  ");
}
} // namespace

FilterChip::FilterChip(const QString& label, std::optional<int> count, const QColor& color, bool dot,
                       QWidget* parent)
    : QAbstractButton(parent), label_(label), count_(count ? QString::number(*count) : QString()),
      color_(color), dot_(dot) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on entering and leaving, which the hover fill depends on.
    setAttribute(Qt::WA_Hover);
    setText(label + gap(count_) + count_);
    setAccessibleName(text());
}

QSize FilterChip::sizeHint() const {
    const QFontMetrics fm(chipFont());
    // The dot takes 8 pixels plus a gap of 8, so the text starts at 12 + 16 = 28 instead of 12.
    const int dot = dot_ ? kDot + 8 : 0;
    return {kPad * 2 + dot + fm.horizontalAdvance(label_ + gap(count_) + count_), 32};
}

void FilterChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = isChecked();
    p.setPen(QPen(on ? Theme::alpha(color_, 0.6) : Theme::line, 1));
    p.setBrush(on ? Theme::alpha(color_, 0.18) : (underMouse() ? Theme::raised : Theme::surface));
    p.drawRoundedRect(box, 8, 8);

    qreal x = kPad;
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(x, height() / 2.0 - kDot / 2.0, kDot, kDot));
        x += kDot + 8;
    }
    const QFont font = chipFont();
    p.setFont(font);
    p.setPen(on ? color_ : Theme::text);
    const QString label = label_ + gap(count_);
    p.drawText(QRectF(x, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    p.setPen(Theme::grey);
    // The count starts where the label and its gap end, drawn apart because it stays grey when the
    // chip is checked.
    p.drawText(QRectF(x + QFontMetricsF(font).horizontalAdvance(label), 0, width(), height()),
               Qt::AlignLeft | Qt::AlignVCenter, count_);
}
