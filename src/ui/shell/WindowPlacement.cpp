/*
 * Fits a remembered window frame to the screens of the moment. screenAreas lists their free areas
 * with the primary first, and fit chooses the one showing the largest part of the frame, then
 * adjusts each axis through fitAxis. The list's order matters, as its front is the fallback.
 */
#include "ui/shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {
qint64 area(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// Along one axis: the size within the screen's and the minimum, the start inside the screen where it fits.
void fitAxis(int& start, int& size, int screenStart, int screenSize, int minimum, bool centre) {
    // The minimum is applied last and wins: 1280 on a screen of 800 with a minimum of 960 becomes
    // 960.
    size = std::max(std::min(size, screenSize), minimum);
    if (centre)
        start = screenStart + std::max(0, (screenSize - size) / 2);
    else if (size >= screenSize)
        start = screenStart;
}
} // namespace

WindowPlacement WindowPlacement::fit(WindowPlacement saved, const QList<QRect>& available, QSize minimum) {
    if (available.isEmpty()) return saved;
    const QRect r = saved.normal;
    const QRect* target = nullptr;
    qint64 best = 0;
    for (const QRect& screen : available) {
        const QRect seen = r.intersected(screen);
        // A window smaller than the limits counts when its whole extent shows.
        if (seen.width() < std::min(kVisibleWidth, r.width()) ||
            seen.height() < std::min(kVisibleHeight, r.height()))
            continue;
        // Equal areas keep the earlier screen.
        if (area(seen) > best) {
            best = area(seen);
            target = &screen;
        }
    }
    const bool offScreen = !target;
    const QRect& screen = offScreen ? available.front() : *target;
    int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Off screen, a width of 1280 on a 1920 screen starts 320 from its left edge.
    fitAxis(x, w, screen.x(), screen.width(), minimum.width(), offScreen);
    fitAxis(y, h, screen.y(), screen.height(), minimum.height(), offScreen);
    // The title bar above the screen could not be reached to move the window.
    y = std::max(y, screen.y());
    return {QRect(x, y, w, h), saved.maximized};
}

QList<QRect> WindowPlacement::screenAreas() {
    QList<QRect> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) out.push_back(primary->availableGeometry());
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary) out.push_back(s->availableGeometry());
    return out;
}
