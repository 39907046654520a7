#include "ui/widgets/Stars.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Theme.h"

#include <QPainter>

Stars::Stars(int count, int size, QWidget* parent) : QWidget(parent), count_(count), size_(size) {
    setFixedSize(sizeHint());
    setAccessibleName(QString::number(count) + QStringLiteral(" ★"));
}

void Stars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < 5; ++i) {
        const bool filled = i < count_;
        Icons::paint(p, QRectF(i * size_, 0, size_, size_), filled ? Icon::star : Icon::starBorder,
                     filled ? Theme::amber : Theme::line);
    }
}
