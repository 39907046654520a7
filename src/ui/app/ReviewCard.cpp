#include "ui/app/ReviewCard.h"

#include "present/format.h"
#include "ui/app/ReviewModel.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Stars.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {
constexpr int kPad = 16;
constexpr int kHeader = 20;
constexpr int kStar = 14;
constexpr int kButton = 30;
constexpr int kBoxPad = 10;

QFont textFont() {
    return Theme::font(13);
}
QFont authorFont() {
    return Theme::font(13, QFont::DemiBold);
}
QFont detailsFont() {
    return Theme::font(12);
}

QString shownText(const Review& r) {
    return r.text.empty() ? tr2("(yalnızca puan)", "(rating only)") : qs(r.text);
}
QString replyText(const Review& r) {
    return tr2("Cevabın: %1", "Your reply: %1").arg(qs(*r.reply));
}

// Lays the text out at the width and gives its height; line breaks are kept, long words broken anywhere,
// right-to-left paragraphs run from the right.
qreal layOut(QTextLayout& layout, const QString& text, const QFont& font, qreal width) {
    QString lines = text;
    lines.replace(u'\n', QChar::LineSeparator);
    layout.setText(lines);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool rtl = lines.isRightToLeft();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    return std::ceil(y);
}

QString replyLabel() {
    return tr2("Cevapla", "Reply");
}
} // namespace

ReviewCard::ReviewCard(const ReviewModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QString ReviewCard::details(const Review& r) {
    // Local time whatever zone the store sent, so Play and App Store reviews read alike.
    QStringList parts{fmtDateTime(r.time.toLocal())};
    if (r.appVersion) parts << u'v' + qs(*r.appVersion);
    if (r.device) parts << qs(*r.device);
    if (r.language) parts << qs(*r.language);
    return parts.join(QStringLiteral(" · "));
}

ReviewCard::Parts ReviewCard::parts(const QRect& item, const Review& r, QTextLayout* text,
                                    QTextLayout* reply) {
    QTextLayout ownText, ownReply;
    Parts out;
    out.card = QRectF(item).adjusted(0, 0, 0, -kGap);
    const qreal inner = out.card.width() - 2 * kPad;
    const qreal x = out.card.left() + kPad;
    out.header = QRectF(x, out.card.top() + kPad, inner, kHeader);
    const qreal textH = layOut(text ? *text : ownText, shownText(r), textFont(), inner);
    out.text = QRectF(x, out.header.bottom() + 8, inner, textH);
    if (r.reply) {
        const qreal h =
            layOut(reply ? *reply : ownReply, replyText(r), textFont(), inner - 2 * kBoxPad) + 2 * kBoxPad;
        out.reply = QRectF(x, out.text.bottom() + 10, inner, h);
    } else {
        const qreal w =
            QFontMetricsF(Theme::font(13, QFont::DemiBold)).horizontalAdvance(replyLabel()) + 18 + 24;
        out.reply = QRectF(x - 6, out.text.bottom() + 8, w, kButton);
    }
    out.card.setBottom(out.reply.bottom() + kPad);
    return out;
}

void ReviewCard::forget(const std::vector<int>& storedIndexes) {
    for (int i : storedIndexes)
        if (static_cast<std::size_t>(i) < heights_.size()) heights_[static_cast<std::size_t>(i)] = 0;
}

void ReviewCard::forgetAll() {
    heights_.assign(heights_.size(), 0);
}

QSize ReviewCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The list's own width: items span it, and their heights follow from it.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    if (width != width_ || heights_.size() != model_.storedCount()) {
        width_ = width;
        heights_.assign(model_.storedCount(), 0);
    }
    int& h = heights_[static_cast<std::size_t>(model_.storedIndex(index.row()))];
    if (h == 0) {
        const Parts p = parts(QRect(0, 0, width, 100000), model_.review(index.row()));
        h = static_cast<int>(std::ceil(p.card.bottom())) + kGap;
    }
    return {width, h};
}

void ReviewCard::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Review& r = model_.review(index.row());
    QTextLayout text, reply;
    const Parts parts = ReviewCard::parts(option.rect, r, &text, &reply);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool current = option.state & QStyle::State_HasFocus;
    p->setPen(QPen(current ? Theme::alpha(Theme::blue, 0.6) : Theme::line, 1));
    p->setBrush(Theme::surface);
    p->drawRoundedRect(parts.card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Header: stars, author, and the details at the right end; the author gives way first.
    const QRectF& h = parts.header;
    Stars::paint(*p, QPointF(h.left(), h.center().y() - kStar / 2.0), r.stars, kStar);
    const QFontMetricsF dm(detailsFont());
    const qreal left = h.left() + 5 * kStar + 10;
    const qreal room = h.right() - left;
    const QString details = dm.elidedText(ReviewCard::details(r), Qt::ElideRight, room * 0.6);
    const qreal detailsW = dm.horizontalAdvance(details);
    p->setFont(detailsFont());
    p->setPen(Theme::grey);
    p->drawText(QRectF(h.right() - detailsW, h.top(), detailsW, h.height()),
                Qt::AlignRight | Qt::AlignVCenter, details);
    p->setFont(authorFont());
    p->setPen(Theme::text);
    const qreal authorW = std::max<qreal>(0, room - detailsW - 12);
    p->drawText(QRectF(left, h.top(), authorW, h.height()), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(authorFont()).elidedText(qs(r.author), Qt::ElideRight, authorW));

    p->setPen(r.text.empty() ? Theme::grey : Theme::text);
    text.draw(p, parts.text.topLeft());

    if (r.reply) {
        p->setPen(Qt::NoPen);
        p->setBrush(Theme::raised);
        p->drawRoundedRect(parts.reply, 8, 8);
        p->setPen(Theme::grey);
        reply.draw(p, parts.reply.topLeft() + QPointF(kBoxPad, kBoxPad));
    } else {
        const QRectF& b = parts.reply;
        if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::alpha(Theme::blue, 0.12));
            p->drawRoundedRect(b, 6, 6);
        }
        Icons::paint(*p, QRectF(b.left() + 8, b.center().y() - 9, 18, 18), Icon::reply, Theme::blue);
        p->setFont(Theme::font(13, QFont::DemiBold));
        p->setPen(Theme::blue);
        p->drawText(b.adjusted(8 + 18 + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, replyLabel());
    }
    p->restore();
}

bool ReviewCard::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* e = static_cast<QMouseEvent*>(event);
    const Review& r = model_.review(index.row());
    if (e->button() != Qt::LeftButton || r.reply) return false;
    if (!parts(option.rect, r).reply.contains(e->position())) return false;
    emit replyRequested(index.row());
    return true;
}
