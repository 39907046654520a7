#pragma once

#include "Records.h"

#include <QTimer>
#include <QWidget>

// The pill of a release state: icon and label in the state's colour; its help shows on a short rest.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(AppStatus status, bool compact, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // For lists and cards that draw the pill themselves.
    static QSizeF size(AppStatus status, bool compact);
    static void paint(QPainter& p, const QRectF& box, AppStatus status, bool compact);
    // How long the pointer rests on a chip before its help shows.
    static constexpr int kHelpDelayMs = 400;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    AppStatus status_;
    bool compact_;
    QTimer rest_;
};
