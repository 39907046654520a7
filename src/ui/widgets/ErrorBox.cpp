/*
 * Shows a message literally in red, over a tinted rounded box painted beneath the label's own
 * text.
 */
#include "ui/widgets/ErrorBox.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

#include <QPainter>

ErrorBox::ErrorBox(const QString& message, QWidget* parent) : QLabel(message, parent) {
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTextFormat(Qt::PlainText);
    setContentsMargins(12, 10, 12, 10);
    setFont(Theme::font(13));
    setLabelColor(this, Theme::red);
    setAccessibleName(message);
}

// The inner scope ends this painter before the label opens its own, as a widget allows only one
// active painter at a time.
void ErrorBox::paintEvent(QPaintEvent* e) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::alpha(Theme::red, 0.4), 1));
        p.setBrush(Theme::alpha(Theme::red, 0.1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    QLabel::paintEvent(e);
}
