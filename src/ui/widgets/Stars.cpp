#include "ui/widgets/Stars.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Theme.h"

#include <QPainter>

Stars::Stars(int count, int size, QWidget* parent) : QWidget(parent), count_(count), size_(size) {
    setFixedSize(sizeHint());
    setAccessibleName(QString::number(count) + QStringLiteral(" ★"));
}

void Stars::paint(QPainter& p, QPointF topLeft, int count, int size) {
    for (int i = 0; i < 5; ++i) {
        const bool filled = i < count;
        Icons::paint(p, QRectF(topLeft.x() + i * size, topLeft.y(), size, size),
                     filled ? Icon::star : Icon::starBorder, filled ? Theme::amber : Theme::line);
    }
}

void Stars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, {0, 0}, count_, size_);
}
