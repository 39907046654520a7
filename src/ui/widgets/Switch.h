#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a knob, green while on.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;
};
