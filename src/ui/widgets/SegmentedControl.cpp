#include "ui/widgets/SegmentedControl.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {
QString segmentStyle() {
    return QStringLiteral("QToolButton { border: none; border-radius: 6px; padding: 5px 12px; color: %1;"
                          " background: transparent; font-size: 13px; }"
                          "QToolButton:hover { color: %2; }"
                          "QToolButton:checked { background: %3; color: %2; font-weight: 600; }")
        .arg(Theme::grey.name(), Theme::text.name(), Theme::raised.lighter(130).name());
}
} // namespace

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    group_.setExclusive(true);
    connect(&group_, &QButtonGroup::idClicked, this, &SegmentedControl::chosen);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QAbstractButton* SegmentedControl::add(QAbstractButton* b) {
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(segmentStyle());
    group_.addButton(b, static_cast<int>(group_.buttons().size()));
    layout()->addWidget(b);
    return b;
}

void SegmentedControl::addSegment(const QString& text) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setAccessibleName(text);
    add(b);
}

void SegmentedControl::addSegment(Icon icon, const QString& tooltip) {
    auto* b = new QToolButton(this);
    QIcon both;
    both.addPixmap(Icons::pixmap(icon, 18, Theme::grey), QIcon::Normal, QIcon::Off);
    both.addPixmap(Icons::pixmap(icon, 18, Theme::text), QIcon::Normal, QIcon::On);
    b->setIcon(both);
    b->setIconSize({18, 18});
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    add(b)->setStyleSheet(segmentStyle() + QStringLiteral("QToolButton { padding: 4px 8px; }"));
}

void SegmentedControl::setCurrent(int index) {
    if (auto* b = group_.button(index)) b->setChecked(true);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::line, 1));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
