#include "ui/shell/SidebarDelegate.h"
#include "present/Casing.h"

#include "present/StatusInfo.h"
#include "ui/artwork/AppIcon.h"
#include "ui/shell/SidebarModel.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kPad = 10;
constexpr int kIcon = 22;
constexpr int kMark = 16;

QFont pillFont() {
    return Theme::font(11, QFont::DemiBold);
}
} // namespace

SidebarDelegate::SidebarDelegate(const SidebarModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {option.rect.width(), model_.row(index.row()).header ? kHeaderHeight : kItemHeight};
}

SidebarDelegate::Marks SidebarDelegate::marks(const QRect& item, int row) const {
    const auto& r = model_.marked(row);
    Marks m;
    qreal right = item.right() - kPad;
    if (r.unanswered > 0) {
        const qreal w = QFontMetricsF(pillFont()).horizontalAdvance(QString::number(r.unanswered)) + 12;
        m.pill = QRectF(right - w, item.center().y() - 9, w, 18);
        right = m.pill.left() - 6;
    }
    if (r.warning) m.warning = QRectF(right - kMark, item.center().y() - kMark / 2.0, kMark, kMark);
    return m;
}

void SidebarDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (model_.row(index.row()).header)
        paintHeader(*p, option.rect, index.row());
    else
        paintApp(*p, option, index.row());
    p->restore();
}

void SidebarDelegate::paintHeader(QPainter& p, const QRect& r, int row) const {
    const auto& h = model_.row(row);
    const StatusInfo info = statusInfo(h.status);
    const QColor color = Theme::readable(QColor::fromRgba(info.color));
    const QRectF icon(r.left() + kPad, r.center().y() - 7, 14, 14);
    Icons::paint(p, icon, static_cast<Icon>(info.icon), color);
    QFont font = Theme::font(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    p.setFont(font);
    p.setPen(color);
    const QString label = upperCase(qs(info.label));
    const qreal x = icon.right() + 8;
    p.drawText(QRectF(x, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    const qreal countX = x + QFontMetricsF(font).horizontalAdvance(label) + 8;
    p.setFont(Theme::font(11));
    p.setPen(Theme::grey);
    p.drawText(QRectF(countX, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(h.count));
    Icons::paint(p, QRectF(r.right() - kPad - 18, r.center().y() - 9, 18, 18),
                 h.expanded ? Icon::expandLess : Icon::expandMore, Theme::grey);
}

void SidebarDelegate::paintApp(QPainter& p, const QStyleOptionViewItem& option, int row) const {
    const auto& a = model_.marked(row);
    const QRect& r = option.rect;
    const QRectF body = QRectF(r).adjusted(2, 1, -2, -1);
    if (a.open || option.state & QStyle::State_MouseOver) {
        p.setPen(Qt::NoPen);
        p.setBrush(a.open ? Theme::raised : Theme::alpha(Theme::raised, 0.55));
        p.drawRoundedRect(body, 8, 8);
    }

    const QRectF icon(r.left() + kPad + 2, r.center().y() - kIcon / 2.0, kIcon, kIcon);
    AppIcon::paint(p, icon, *a.app);
    const QRectF dot(icon.right() - 6, icon.bottom() - 6, 9, 9);
    p.setPen(QPen(Theme::background, 1.5));
    p.setBrush(Theme::readable(QColor::fromRgba(statusInfo(a.status).color)));
    p.drawEllipse(dot);

    const Marks m = marks(r, row);
    qreal right = r.right() - kPad;
    if (!m.warning.isNull())
        right = m.warning.left() - 6;
    else if (!m.pill.isNull())
        right = m.pill.left() - 6;
    const QFont font = Theme::font(13, a.open ? QFont::DemiBold : QFont::Normal);
    p.setFont(font);
    p.setPen(a.open ? Theme::text : Theme::alpha(Theme::text, 0.85));
    const QRectF title(icon.right() + 10, r.top(), right - icon.right() - 10, r.height());
    p.drawText(
        title, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font).elidedText(qs(a.app->app.title), Qt::ElideRight, static_cast<int>(title.width())));

    if (!m.warning.isNull()) Icons::paint(p, m.warning, Icon::warning, Theme::red);
    if (!m.pill.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(Theme::blue, 0.2));
        p.drawRoundedRect(m.pill, 9, 9);
        p.setFont(pillFont());
        p.setPen(Theme::blue);
        p.drawText(m.pill, Qt::AlignCenter, QString::number(a.unanswered));
    }
}

bool SidebarDelegate::helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    const QString tip = e->type() == QEvent::ToolTip && index.isValid()
                            ? tipAt(option.rect, index.row(), e->pos())
                            : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(e->globalPos(), tip, view);
    return true;
}

QString SidebarDelegate::tipAt(const QRect& item, int row, QPointF pos) const {
    if (model_.row(row).header) return {};
    const Marks m = marks(item, row);
    if (m.warning.contains(pos))
        return tr2("Çökme/ANR oranı Play eşiğinin üstünde", "Crash/ANR rate above Play's threshold");
    if (m.pill.contains(pos)) return tr2("Cevaplanmamış yorum", "Unanswered reviews");
    return {};
}
