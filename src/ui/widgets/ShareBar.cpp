#include "ui/widgets/ShareBar.h"

#include "ui/theme/Theme.h"

#include <QPainter>
#include <algorithm>

ShareBar::ShareBar(double share, const QColor& color, int height, QWidget* parent)
    : QWidget(parent), share_(std::clamp(share, 0.0, 1.0)), color_(color) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::paint(QPainter& p, const QRectF& box, double share, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal r = box.height() / 2;
    p.setBrush(Theme::raised);
    p.drawRoundedRect(box, r, r);
    if (share > 0) {
        p.setBrush(color);
        // Never narrower than its own rounded ends.
        const qreal w = std::max(box.height(), box.width() * std::clamp(share, 0.0, 1.0));
        p.drawRoundedRect(QRectF(box.left(), box.top(), w, box.height()), r, r);
    }
    p.restore();
}

void ShareBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), share_, color_);
}
