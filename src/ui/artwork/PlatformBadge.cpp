/*
 * Draws a store's mark in a ringed circle, either as a fixed-size widget with the store's name as
 * tooltip or through the static paint() onto another widget's painter. Both ways share that one
 * drawing routine.
 */
#include "ui/artwork/PlatformBadge.h"

#include "ui/artwork/Artwork.h"
#include "ui/theme/Theme.h"

#include <QPainter>

PlatformBadge::PlatformBadge(StorePlatform platform, QWidget* parent) : QWidget(parent), platform_(platform) {
    setFixedSize(kSize, kSize);
    setToolTip(name(platform));
    setAccessibleName(name(platform));
}

QString PlatformBadge::name(StorePlatform platform) {
    return platform == StorePlatform::ios ? QStringLiteral("App Store") : QStringLiteral("Google Play");
}

void PlatformBadge::paint(QPainter& p, const QRectF& box, StorePlatform platform) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::line, 1));
    p.setBrush(Theme::background);
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    const bool ios = platform == StorePlatform::ios;
    const qreal mark = box.width() * 0.62;
    // Centres the 24-unit shape: in an 18 px box the mark is 11.16 px wide, starts at 3.42 and is
    // scaled by 0.465. The App Store mark sits half a pixel higher.
    p.translate(box.center().x() - mark / 2, box.center().y() - mark / 2 - (ios ? 0.5 : 0));
    p.scale(mark / 24, mark / 24);
    p.fillPath(ios ? Artwork::appleLogo() : Artwork::androidRobot(), ios ? Theme::text : Theme::green);
    p.restore();
}

void PlatformBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), platform_);
}
