#pragma once

#include <QVariantAnimation>
#include <QWidget>

// An indeterminate circular progress indicator.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {diameter_, diameter_}; }
    bool isSpinning() const { return spin_.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int diameter_;
    QVariantAnimation spin_;
};
