#include "ui/artwork/Artwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>

namespace {
QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

QPainterPath ellipse(qreal cx, qreal cy, qreal rx, qreal ry) {
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), rx, ry);
    return p;
}

QPainterPath line(QPointF a, QPointF b, qreal width) {
    QPainterPath p(a);
    p.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(p);
}
} // namespace

QPainterPath Artwork::androidRobot() {
    QPainterPath head;
    head.moveTo(6, 9.5);
    head.arcTo(QRectF(6, 3.5, 12, 12), 180, -180);
    head.closeSubpath();
    head -= ellipse(9.5, 7, 0.8, 0.8);
    head -= ellipse(14.5, 7, 0.8, 0.8);

    QPainterPath robot = head;
    robot += line({8.6, 4.6}, {7.4, 2.6}, 0.8);
    robot += line({15.4, 4.6}, {16.6, 2.6}, 0.8);
    QPainterPath body = roundedRect(6, 10.3, 12, 8.2, 1.6);
    body += roundedRect(6, 10.3, 12, 3, 0); // square shoulders
    robot += body;
    robot += roundedRect(3.3, 10.5, 2, 6, 1);
    robot += roundedRect(18.7, 10.5, 2, 6, 1);
    robot += roundedRect(8.5, 16.5, 2.2, 5, 1.1);
    robot += roundedRect(13.3, 16.5, 2.2, 5, 1.1);
    return robot.simplified();
}

QPainterPath Artwork::appleLogo() {
    QPainterPath body = ellipse(9, 14.2, 5.6, 7);
    body += ellipse(15, 14.2, 5.6, 7);
    body -= ellipse(12, 6.4, 1.9, 1.6);    // the dip at the stalk
    body -= ellipse(12, 22.4, 1.8, 1.3);   // the dip underneath
    body -= ellipse(21.9, 12.6, 3.1, 3.3); // the bite

    QPainterPath leaf = ellipse(0, 0, 2.8, 1.3);
    leaf = QTransform().translate(14.2, 3.6).rotate(-50).map(leaf);
    return (body + leaf).simplified();
}

QPixmap Artwork::logo(int size) {
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/assets/logo.svg"));
    QPainter p(&pm);
    svg.render(&p, QRectF(0, 0, size, size));
    return pm;
}
