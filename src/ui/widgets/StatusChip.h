#pragma once

#include "core/Records.h"

#include <QWidget>

// The pill of a release state: icon and label in the state's colour, its help as the tooltip.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(AppStatus status, bool compact, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // For lists and cards that draw the pill themselves.
    static QSizeF size(AppStatus status, bool compact);
    static void paint(QPainter& p, const QRectF& box, AppStatus status, bool compact);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppStatus status_;
    bool compact_;
};
