#include "ui/widgets/Spinner.h"

#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QPainter>

Spinner::Spinner(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
    setFixedSize(diameter, diameter);
    setAccessibleName(tr2("Yükleniyor", "Loading"));
    spin_.setStartValue(0);
    spin_.setEndValue(360);
    spin_.setDuration(1000);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void Spinner::showEvent(QShowEvent*) {
    spin_.start();
}

// A hidden spinner, also one on a page out of sight, must not wake the app sixty times a second.
void Spinner::hideEvent(QHideEvent*) {
    spin_.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(2.0, diameter_ / 10.0);
    QPen pen(Theme::primary, stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    const int start = -spin_.currentValue().toInt() * 16;
    p.drawArc(r, start, 270 * 16);
}
