#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// A daily line chart: points by index, values from 0, date labels below, an optional threshold line.
class DayLineChart : public QWidget {
    Q_OBJECT
public:
    using Points = std::vector<std::pair<QDate, double>>;
    using Format = std::function<QString(double)>;

    DayLineChart(Points points, Format format, QColor color, std::optional<double> threshold, int height,
                 QWidget* parent = nullptr);
    void setPoints(Points points);

    // The top of the y axis: the largest value or the threshold, with 15 % room above; 1 when all is 0.
    static double axisTop(const Points& points, std::optional<double> threshold);
    // Every how many points a date is written: a sixth of them, rounded up, between 1 and 1000.
    static int labelStep(std::size_t count);
    // The labelled points' indexes and their texts.
    std::vector<std::pair<int, QString>> dateLabels() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    QRectF plotArea() const;
    QPointF position(int index, double top, const QRectF& area) const;
    void paintTooltip(QPainter& p, const QRectF& area, double top);

    Points points_;
    Format format_;
    QColor color_;
    std::optional<double> threshold_;
    int hovered_ = -1;
};
