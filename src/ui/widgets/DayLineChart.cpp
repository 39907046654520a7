/*
 * Draws a line chart of daily values with a grid, date labels, an optional threshold and a tooltip
 * at the hovered point. Painting and hovering both take the plot rectangle from `plotArea`, so the
 * pointer is matched to the same horizontal scale that is drawn. The vertical scale runs from 0 to
 * `axisTop`, and `position` maps a point's index and value into the rectangle. Mouse moves change
 * only the hovered index and ask for a repaint, which draws the tooltip last, over everything
 * else.
 */
#include "ui/widgets/DayLineChart.h"

#include "present/format.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kHeadroom = 1.15;
constexpr int kAxisFont = 11;
constexpr int kBottomLabels = 22;
} // namespace

DayLineChart::DayLineChart(Points points, Format format, QColor color, std::optional<double> threshold,
                           int height, QWidget* parent)
    : QWidget(parent), points_(std::move(points)), format_(std::move(format)), color_(color),
      threshold_(threshold) {
    setFixedHeight(height);
    // Without tracking, move events would come only while a button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
}

void DayLineChart::setPoints(Points points) {
    points_ = std::move(points);
    // The old index may lie past the end of the new points, and the tooltip reads `points_` with
    // it unchecked.
    hovered_ = -1;
    update();
}

// With a largest value of 200 and a threshold of 100 the top is 230. The 1 for all-zero data
// matters because `position` divides by the top.
double DayLineChart::axisTop(const Points& points, std::optional<double> threshold) {
    double top = 0;
    for (const auto& [day, value] : points)
        top = std::max(top, value);
    if (threshold) top = std::max(top, *threshold);
    return top == 0 ? 1 : top * kHeadroom;
}

// For 30 points the step is 35 / 6 = 5, which labels indexes 0, 5, 10, 15, 20 and 25. No points
// would give 0; the lower bound of 1 keeps the loop in `dateLabels` advancing.
int DayLineChart::labelStep(std::size_t count) {
    const auto step = static_cast<long long>((count + 5) / 6);
    return static_cast<int>(std::clamp(step, 1LL, 1000LL));
}

std::vector<std::pair<int, QString>> DayLineChart::dateLabels() const {
    std::vector<std::pair<int, QString>> out;
    const int step = labelStep(points_.size());
    for (std::size_t i = 0; i < points_.size(); i += step)
        out.emplace_back(static_cast<int>(i), fmtDate(points_[i].first));
    return out;
}

// The left margin fits the widest of the five value labels plus a gap of 8, so it changes with the
// data and the format. Half a text line stays free above for the top label. At a height of 200
// with a 14-pixel line the plot runs from 7 to 178, leaving 22 below for the dates.
QRectF DayLineChart::plotArea() const {
    const QFontMetrics fm(Theme::font(kAxisFont));
    const double top = axisTop(points_, threshold_);
    int labelWidth = 0;
    for (int q = 0; q <= 4; ++q)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(format_(top * q / 4)));
    const qreal half = fm.height() / 2.0;
    return QRectF(labelWidth + 8, half, width() - labelWidth - 8 - 12, height() - half - kBottomLabels);
}

// Points are spread evenly by index, not by date, so a missing day leaves no gap. With 5 points on
// a width of 400, index 1 lies 100 from the left edge. A single point is centred, and `last` is
// kept at 1 or more to avoid dividing by zero.
QPointF DayLineChart::position(int index, double top, const QRectF& area) const {
    const int last = std::max<int>(1, static_cast<int>(points_.size()) - 1);
    const double x = points_.size() == 1 ? area.center().x() : area.left() + area.width() * index / last;
    return {x, area.bottom() - area.height() * points_[index].second / top};
}

void DayLineChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(Theme::font(kAxisFont));
    if (points_.empty()) {
        p.setPen(Theme::grey);
        p.setFont(Theme::font(13));
        p.drawText(rect(), Qt::AlignCenter, tr2("Bu aralıkta veri yok", "No data in this range"));
        return;
    }
    const double top = axisTop(points_, threshold_);
    const QRectF area = plotArea();

    for (int q = 0; q <= 4; ++q) {
        const double y = area.bottom() - area.height() * q / 4;
        p.setPen(QPen(Theme::line, 1));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(Theme::grey);
        p.drawText(QRectF(0, y - 10, area.left() - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                   format_(top * q / 4));
    }
    p.setPen(Theme::grey);
    for (const auto& [index, text] : dateLabels()) {
        const double x = position(index, top, area).x();
        p.drawText(QRectF(x - 40, area.bottom() + 4, 80, kBottomLabels - 4), Qt::AlignHCenter | Qt::AlignTop,
                   text);
    }

    QPainterPath line;
    for (int i = 0; i < static_cast<int>(points_.size()); ++i) {
        const QPointF at = position(i, top, area);
        if (i == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
    }
    // The area under the line is the line's own path, led down to the baseline at the last point,
    // back to below the first and closed.
    QPainterPath fill = line;
    fill.lineTo(position(static_cast<int>(points_.size()) - 1, top, area).x(), area.bottom());
    fill.lineTo(position(0, top, area).x(), area.bottom());
    fill.closeSubpath();
    // Filled without antialiasing, in a third of the time: its one slanted edge lies under the line.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(fill, Theme::alpha(color_, 0.12));
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(line, QPen(color_, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    if (threshold_) {
        QPen dashed(Theme::alpha(Theme::red, 0.7), 1);
        dashed.setDashPattern({6, 4});
        p.setPen(dashed);
        const double y = area.bottom() - area.height() * *threshold_ / top;
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    if (hovered_ >= 0) paintTooltip(p, area, top);
}

void DayLineChart::paintTooltip(QPainter& p, const QRectF& area, double top) {
    const QPointF at = position(hovered_, top, area);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(at, 3.5, 3.5);

    const QString day = fmtDate(points_[hovered_].first);
    const QString value = format_(points_[hovered_].second);
    const QFont font = Theme::font(12);
    const QFontMetrics fm(font);
    const qreal w = std::max(fm.horizontalAdvance(day), fm.horizontalAdvance(value)) + 20;
    const qreal h = fm.height() * 2 + 14;
    // The box starts above and to the right of the point and moves to the other side where it
    // would leave the widget. With a width of 300, a point at 250 and a box of 80, the right edge
    // would be 340, so the box moves to 160 to 240.
    QRectF box(at.x() + 10, at.y() - h - 6, w, h);
    if (box.right() > width()) box.moveRight(at.x() - 10);
    if (box.top() < 0) box.moveTop(at.y() + 8);
    p.setBrush(Theme::raised);
    p.setPen(QPen(Theme::line, 1));
    p.drawRoundedRect(box, 6, 6);
    p.setFont(font);
    p.setPen(Theme::text);
    const QRectF inner = box.adjusted(10, 7, -10, -7);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, day);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignBottom, value);
}

void DayLineChart::mouseMoveEvent(QMouseEvent* e) {
    if (points_.empty()) return;
    const QRectF area = plotArea();
    const int last = static_cast<int>(points_.size()) - 1;
    // The pointer's share of the plot width picks the nearest point: 47 pixels into a width of 300
    // with 31 points gives 4.7, so index 5. Clamping lets the margins select the first or last
    // point.
    const double fraction = last == 0 ? 0 : (e->position().x() - area.left()) / area.width();
    const int index = std::clamp(static_cast<int>(std::lround(fraction * last)), 0, last);
    // Repaints only when another point is reached, not on every mouse move.
    if (index != hovered_) {
        hovered_ = index;
        update();
    }
}

void DayLineChart::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}
