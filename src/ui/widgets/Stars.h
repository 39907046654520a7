#pragma once

#include <QWidget>

class QPainter;

// Five stars, the first `count` of them filled.
class Stars : public QWidget {
    Q_OBJECT
public:
    Stars(int count, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_ * 5, size_}; }
    // For lists that draw the row themselves.
    static void paint(QPainter& p, QPointF topLeft, int count, int size);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int count_;
    int size_;
};
