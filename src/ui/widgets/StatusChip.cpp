#include "ui/widgets/StatusChip.h"

#include "present/StatusInfo.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QPainter>

namespace {
struct Measures {
    int text, icon, padX, padY, gap;
};
Measures measures(bool compact) {
    return compact ? Measures{11, 12, 8, 3, 4} : Measures{12, 14, 10, 5, 6};
}
} // namespace

StatusChip::StatusChip(AppStatus status, bool compact, QWidget* parent)
    : QWidget(parent), status_(status), compact_(compact) {
    const StatusInfo info = statusInfo(status);
    setAccessibleName(qs(info.label));
    setAccessibleDescription(qs(info.help));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setToolTip(qs(info.help));
}

QSizeF StatusChip::size(AppStatus status, bool compact) {
    const auto m = measures(compact);
    const QFontMetricsF fm(Theme::font(m.text, QFont::DemiBold));
    const qreal w = m.padX * 2 + m.icon + m.gap + fm.horizontalAdvance(qs(statusInfo(status).label));
    return {std::ceil(w), std::ceil(std::max<qreal>(m.icon, fm.height()) + m.padY * 2)};
}

QSize StatusChip::sizeHint() const {
    return size(status_, compact_).toSize();
}

QSize StatusChip::minimumSizeHint() const {
    const auto m = measures(compact_);
    return {m.padX * 2 + m.icon, sizeHint().height()};
}

void StatusChip::paint(QPainter& p, const QRectF& box, AppStatus status, bool compact) {
    const StatusInfo info = statusInfo(status);
    const QColor color = Theme::readable(QColor::fromRgba(info.color));
    const auto m = measures(compact);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = box.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::alpha(color, 0.35), 1));
    p.setBrush(Theme::alpha(color, 0.14));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QRectF icon(box.left() + m.padX, box.center().y() - m.icon / 2.0, m.icon, m.icon);
    Icons::paint(p, icon, static_cast<Icon>(info.icon), color);
    const QFont font = Theme::font(m.text, QFont::DemiBold);
    p.setFont(font);
    p.setPen(color);
    const QRectF text(icon.right() + m.gap, box.top(), box.right() - m.padX - icon.right() - m.gap,
                      box.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(qs(info.label), Qt::ElideRight, static_cast<int>(text.width())));
    p.restore();
}

void StatusChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSizeF full = size(status_, compact_);
    paint(p, QRectF(0, (height() - full.height()) / 2, std::min<qreal>(width(), full.width()), full.height()),
          status_, compact_);
}
