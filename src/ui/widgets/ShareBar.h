#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A thin bar with rounded ends filled to a share of its width, on the raised colour.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    ShareBar(double share, const QColor& color, int height, QWidget* parent = nullptr);
    double share() const { return share_; }

    static void paint(QPainter& p, const QRectF& box, double share, const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double share_;
    QColor color_;
};
