#include "ui/widgets/Panel.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

Panel::Panel(QWidget* content, const QString& title, QWidget* trailing, QMargins padding, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding);
    column->setSpacing(12);
    if (!title.isEmpty()) {
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        auto* label = textLabel(title, 12, Theme::grey, QFont::DemiBold, this);
        header->addWidget(label, 1);
        if (trailing) header->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
        column->addLayout(header);
    }
    column->addWidget(content);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::line, 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
