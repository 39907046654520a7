#pragma once

#include <QWidget>

// Five stars, the first `count` of them filled.
class Stars : public QWidget {
    Q_OBJECT
public:
    Stars(int count, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_ * 5, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int count_;
    int size_;
};
