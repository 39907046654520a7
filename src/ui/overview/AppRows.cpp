/*
 * Supplies and draws the rows of the app table. The model holds borrowed app pointers in display
 * order together with the shared metrics, and offers the view little more than a title. The
 * delegate goes past the item roles: it takes the app, metrics and figures straight from the model
 * by row number and paints the nine cells itself. tableColumns() sets the cell positions for
 * drawing and for the pill's tooltip, so both follow the same widths.
 */
#include "ui/overview/AppRows.h"

#include "present/Stability.h"
#include "present/StatusInfo.h"
#include "present/format.h"
#include "ui/artwork/AppIcon.h"
#include "ui/overview/AppCard.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/RateText.h"
#include "ui/widgets/StatusChip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {
// Relative weights, not percentages: they add up to 98 and are divided by their sum, so one can be
// changed without adjusting the others.
constexpr std::array<int, 9> kShares = {24, 14, 10, 9, 9, 9, 8, 8, 7};
constexpr int kCellPad = 8;
} // namespace

std::array<QRectF, 9> tableColumns(const QRectF& line) {
    int total = 0;
    for (int s : kShares)
        total += s;
    std::array<QRectF, 9> out;
    qreal x = line.left();
    for (std::size_t i = 0; i < kShares.size(); ++i) {
        const qreal w = line.width() * kShares[i] / total;
        out[i] = QRectF(x, line.top(), w, line.height());
        x += w;
    }
    return out;
}

// The reset makes attached views drop their old indexes and read the rows anew. The apps are not
// owned and must outlive their stay in the model.
void AppRowsModel::setApps(std::vector<const AppData*> apps, std::shared_ptr<const Metrics> metrics) {
    beginResetModel();
    apps_ = std::move(apps);
    metrics_ = std::move(metrics);
    endResetModel();
}

// Computed afresh on each call and not cached. The row must be below rowCount(), as app() does not
// check it.
AppRowsModel::Figures AppRowsModel::figures(int row) const {
    const AppData& a = app(row);
    const Metrics& m = *metrics_;
    return {.money = m.revenueFor(a.app.packageName),
            .installs = a.installs.isEmpty() ? std::nullopt : std::optional(m.installSum(a)),
            .active = m.activeDevices(a),
            .crash = m.crashRate(a),
            .anr = m.anrRate(a),
            .stars = m.avgStars(a)};
}

int AppRowsModel::rowCount(const QModelIndex& parent) const {
    // Rows of a flat list have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(apps_.size());
}

QVariant AppRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // The title alone goes out through the roles, which gives assistive tools a name for the row;
    // the delegate does not read it from here.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return qs(app(index.row()).app.title);
    return {};
}

AppRowDelegate::AppRowDelegate(const AppRowsModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize AppRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

// In a row 56 px high starting at 0 the integer centre is 27, so a chip 20 px high spans 17 to 37.
// In a narrow column the pill is cut to the cell's width instead of running into the next one.
QRectF AppRowDelegate::chipBox(const QRect& row, AppStatus status) {
    const QSizeF chip = StatusChip::size(status, true);
    const QRectF cell = tableColumns(QRectF(row))[1].adjusted(kCellPad, 0, -kCellPad, 0);
    return QRectF(cell.left(), row.center().y() - chip.height() / 2, std::min(chip.width(), cell.width()),
                  chip.height());
}

bool AppRowDelegate::helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    // Checked before the app is looked up, because the pointer may be over no row at all.
    const bool onApp = index.isValid() && index.row() < model_.rowCount();
    const AppStatus status = onApp ? model_.metrics().status(model_.app(index.row())) : AppStatus::unknown;
    if (onApp && e->type() == QEvent::ToolTip && chipBox(option.rect, status).contains(e->pos()))
        QToolTip::showText(e->globalPos(), qs(statusInfo(status).help), view);
    else
        QToolTip::hideText();
    return true;
}

void AppRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const AppData& a = model_.app(row);
    const Metrics& m = model_.metrics();
    const QRect& r = option.rect;
    // The view uses one painter for row after row, so pen, font and hints set here are restored at
    // the end and do not leak into the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, Theme::raised);
    // The separator is the top pixel of the row, drawn after the hover fill so that the highlight
    // does not hide it.
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), Theme::line);

    const auto cells = tableColumns(QRectF(r));
    // Writes one line into a numbered cell with 8 px free on either side, cut with an ellipsis
    // when too long. Cells 0 and 1 hold more than plain text and are drawn separately.
    auto text = [&](int cell, const QString& s, const QColor& color, const QFont& font) {
        const QRectF box = cells[static_cast<std::size_t>(cell)].adjusted(kCellPad, 0, -kCellPad, 0);
        p->setFont(font);
        p->setPen(color);
        p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(s, Qt::ElideRight, static_cast<int>(box.width())));
    };

    const QRectF first = cells[0].adjusted(kCellPad, 0, -kCellPad, 0);
    // Icon, title and subtitle are placed around the row's centre: with it at 27, the icon spans
    // 11 to 43, the title 9 to 27 and the subtitle 28 to 44.
    const QRectF icon(first.left(), r.center().y() - 16, 32, 32);
    AppIcon::paint(*p, icon, a);
    const qreal x = icon.right() + 10;
    const qreal w = first.right() - x;
    const QFont titleFont = Theme::font(13, QFont::DemiBold);
    const QFont subFont = Theme::font(11);
    p->setFont(titleFont);
    p->setPen(Theme::text);
    p->drawText(QRectF(x, r.center().y() - 18, w, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(titleFont).elidedText(qs(a.app.title), Qt::ElideRight, static_cast<int>(w)));
    p->setFont(subFont);
    p->setPen(Theme::grey);
    p->drawText(
        QRectF(x, r.center().y() + 1, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subFont).elidedText(AppCard::subtitle(a, m), Qt::ElideRight, static_cast<int>(w)));

    const AppStatus status = m.status(a);
    StatusChip::paint(*p, chipBox(r, status), status, true);

    const auto f = model_.figures(row);
    const QFont plain = Theme::font(13);
    const QFont strong = Theme::font(13, QFont::DemiBold);
    const std::string& currency = m.snapshot().currency;
    const double earnings = f.money.earnings;
    const QString dash = QStringLiteral("—");
    // Only earnings of exactly zero become a dash; a negative amount is shown in grey and normal
    // weight.
    text(2, earnings == 0 ? dash : fmtMoney(currency, earnings), earnings > 0 ? Theme::green : Theme::grey,
         earnings > 0 ? strong : plain);
    // Earnings per thousand impressions: 2.50 from 5,000 impressions gives 0.50. Without
    // impressions the division has no meaning, so the cell shows a dash.
    if (f.money.impressions == 0)
        text(3, dash, Theme::grey, plain);
    else
        text(3, fmtMoney(currency, earnings / double(f.money.impressions) * 1000), Theme::text, plain);
    text(4, fmtInt(f.installs), Theme::text, plain);
    text(5, fmtInt(f.active), Theme::text, plain);
    text(6, fmtPct(f.crash, 2), RateText::color(f.crash, kCrashThreshold), strong);
    text(7, fmtPct(f.anr, 2), RateText::color(f.anr, kAnrThreshold), strong);
    text(8, AppCard::rating(f.stars), f.stars ? Theme::amber : Theme::grey, plain);
    p->restore();
}
