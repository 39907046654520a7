#include "ui/widgets/Switch.h"

#include "ui/theme/Theme.h"

#include <QPainter>

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool on = isChecked();
    p.setPen(hasFocus() ? QPen(Theme::text, 1.5) : QPen(on ? Theme::green : Theme::border, 1));
    p.setBrush(on ? Theme::alpha(Theme::green, 0.85) : Theme::raised);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 6;
    const qreal x = on ? track.right() - 3 - knob : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? Theme::text : Theme::grey);
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}
