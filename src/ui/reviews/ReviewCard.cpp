/*
 * Draws each review as a card, measures the card and turns clicks on its buttons into signals.
 * parts() is the one source of geometry: sizeHint() takes the height from it, paint() draws into
 * its rectangles and editorEvent() tests the mouse against them, so a change there moves all three
 * together. Heights are kept per stored review until the width or the number of stored reviews
 * changes, or until forget() or forgetAll() drops them.
 */
#include "ui/reviews/ReviewCard.h"

#include "present/ReviewSearch.h"
#include "present/format.h"
#include "ui/artwork/AppIcon.h"
#include "ui/reviews/ReviewModel.h"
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
// The margin inside the card on all sides; kBoxPad is the same for the box around a reply.
constexpr int kPad = 16;
constexpr int kAppLine = 22;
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
QFont buttonFont() {
    return Theme::font(13, QFont::DemiBold);
}

// Translucent, so the card's ground shows through; shared by the hits in the texts and in the
// author's name.
QColor highlight() {
    return Theme::alpha(Theme::amber, 0.38);
}

// What the search found, as colours of the text: set before the lines are laid out, which a change of formats
// would undo.
QList<QTextLayout::FormatRange> hitFormats(const std::vector<std::pair<int, int>>& hits, int offset = 0) {
    // A hit runs from start up to but not including end, while a format range wants a length: the
    // hit 4 to 9 with offset 10 becomes start 14, length 5.
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [start, end] : hits) {
        QTextLayout::FormatRange f;
        f.start = start + offset;
        f.length = end - start;
        // Only the background is set, which leaves the glyphs' sizes alone. That is why sizeHint()
        // and editorEvent() may call parts() without the search words and still get the geometry
        // that paint() draws.
        f.format.setBackground(highlight());
        formats.append(f);
    }
    return formats;
}

// Lays the text out at the width and gives its height; line breaks are kept, long words broken anywhere,
// right-to-left paragraphs run from the right.
qreal layOut(QTextLayout& layout, const QString& text, const QFont& font, qreal width,
             const QList<QTextLayout::FormatRange>& formats = {}) {
    QString lines = text;
    // QTextLayout does not break at a newline, but does at a line separator. One character
    // replaces one character, so the positions of the hits stay right.
    lines.replace(u'\n', QChar::LineSeparator);
    layout.setText(lines);
    layout.setFont(font);
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // One direction is taken for the whole text. AlignAbsolute keeps left and right literal;
    // without it Qt would mirror the alignment for right-to-left text.
    const bool rtl = lines.isRightToLeft();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line breaks and so how tall it is, which is why it is set
        // before the height is read.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    return std::ceil(y);
}

// A text button of the card: an icon and a label in blue, tinted under the mouse.
qreal buttonWidth(const QString& label) {
    // Beside the label: 8 before the icon, 18 for the icon, 6 after it and 10 at the right end, so
    // a label 60 wide gives a button of 102. paintButton() places its icon and label by the same
    // numbers.
    return QFontMetricsF(buttonFont()).horizontalAdvance(label) + 18 + 24;
}

void paintButton(QPainter& p, const QRectF& b, Icon icon, const QString& label, bool hovered) {
    if (hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(Theme::blue, 0.12));
        p.drawRoundedRect(b, 6, 6);
    }
    Icons::paint(p, QRectF(b.left() + 8, b.center().y() - 9, 18, 18), icon, Theme::blue);
    p.setFont(buttonFont());
    p.setPen(Theme::blue);
    p.drawText(b.adjusted(8 + 18 + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
}
} // namespace

ReviewCard::ReviewCard(const ReviewModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// A missing field adds no entry to the list, so no stray separator appears in its place.
QString ReviewCard::details(const Review& r) {
    // Local time whatever zone the store sent, so Play and App Store reviews read alike.
    QStringList parts{fmtDateTime(r.time().toLocal())};
    if (r.appVersion()) parts << u'v' + qs(*r.appVersion());
    if (r.device()) parts << qs(*r.device());
    if (r.language()) parts << qs(*r.language());
    return parts.join(QStringLiteral(" · "));
}

// Stacks the parts from the top, each starting below the one before, and sets the card's bottom
// last; the height of `item` therefore does not matter, only its position and width. An item 400
// wide at 0, 0 has an inner width of 368, the header from 16 to 36 and the text from 44. With the
// app line, that line takes 16 to 38, the header starts at 46 and the text at 74.
ReviewCard::Parts ReviewCard::parts(const QRect& item, const Review& r, bool namesApp, QTextLayout* text,
                                    QTextLayout* reply, const std::vector<std::string>& words) {
    // Stand in for the layouts when the caller wants only the rectangles.
    QTextLayout ownText, ownReply;
    Parts out;
    out.card = QRectF(item).adjusted(0, 0, 0, -kGap);
    const qreal inner = out.card.width() - 2 * kPad;
    const qreal x = out.card.left() + kPad;
    qreal top = out.card.top() + kPad;
    if (namesApp) {
        out.app = QRectF(x, top, inner, kAppLine);
        top = out.app.bottom() + 8;
    }
    out.header = QRectF(x, top, inner, kHeader);
    // Hits are positions in the review's own text. When that is empty, what shownText() gives in
    // its place gets no highlight.
    const qreal textH = layOut(text ? *text : ownText, ReviewModel::shownText(r), textFont(), inner,
                               r.text().empty() ? QList<QTextLayout::FormatRange>()
                                                : hitFormats(searchHits(qs(r.text()), words)));
    out.text = QRectF(x, out.header.bottom() + 8, inner, textH);
    if (r.reply()) {
        // The label before the reply is not searched.
        const QString shown = ReviewModel::replyText(r), answer = qs(*r.reply());
        // The shown text ends with the answer, so the difference in length is where the answer
        // starts: after a label of 12 characters, a hit at 3 to 7 is marked at 15 to 19.
        const qreal h =
            layOut(reply ? *reply : ownReply, shown, textFont(), inner - 2 * kBoxPad,
                   hitFormats(searchHits(answer, words), static_cast<int>(shown.size() - answer.size()))) +
            2 * kBoxPad;
        out.reply = QRectF(x, out.text.bottom() + 10, inner, h);
        out.edit = QRectF(x - 6, out.reply.bottom() + 6, buttonWidth(ReviewModel::answerLabel(r)), kButton);
        out.card.setBottom(out.edit.bottom() + kPad);
    } else {
        // Without a reply this rectangle is the button itself, not a box of text. paint() and
        // editorEvent() tell the two meanings apart by asking whether the review has a reply.
        out.reply = QRectF(x - 6, out.text.bottom() + 8, buttonWidth(ReviewModel::answerLabel(r)), kButton);
        out.card.setBottom(out.reply.bottom() + kPad);
    }
    return out;
}

// Takes stored indexes, not rows. A 0 makes the next sizeHint() measure again; indexes beyond the
// cache are skipped, as nothing is kept for them yet. The view must still be told to ask again, as
// ReviewList::show() does.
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
    // A height holds for one width only. A reply added to a stored review changes neither value,
    // so that case needs forget().
    if (width != width_ || heights_.size() != model_.storedCount()) {
        width_ = width;
        heights_.assign(model_.storedCount(), 0);
    }
    // Kept by stored index rather than by row, so filtering or reordering does not throw the
    // heights away.
    int& h = heights_[static_cast<std::size_t>(model_.storedIndex(index.row()))];
    if (h == 0) {
        // The height of 100000 is a mere filler. The rectangle starts at 0, so the card's bottom
        // is its height: 131.2 gives 132, and 144 with the gap.
        const Parts p = parts(QRect(0, 0, width, 100000), model_.review(index.row()), model_.namesApps());
        h = static_cast<int>(std::ceil(p.card.bottom())) + kGap;
    }
    return {width, h};
}

void ReviewCard::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Review& r = model_.review(index.row());
    QTextLayout text, reply;
    const std::vector<std::string>& words = model_.words();
    // The texts are laid out anew for each painting; only heights are cached.
    const Parts parts = ReviewCard::parts(option.rect, r, model_.namesApps(), &text, &reply, words);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The blue outline follows the keyboard focus, not the selection.
    const bool current = option.state & QStyle::State_HasFocus;
    p->setPen(QPen(current ? Theme::alpha(Theme::blue, 0.6) : Theme::line, 1));
    p->setBrush(Theme::surface);
    // Half a pixel inwards, so the outline one pixel wide fills whole pixels instead of blurring
    // over two.
    p->drawRoundedRect(parts.card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    if (model_.namesApps()) {
        const AppData& app = model_.app(index.row());
        const QRectF& a = parts.app;
        AppIcon::paint(*p, QRectF(a.left(), a.top() + 2, 18, 18), app);
        p->setFont(authorFont());
        p->setPen(Theme::blue);
        // 18 for the icon and 8 for the gap; editorEvent() counts the same 26.
        const QRectF title = a.adjusted(26, 0, 0, 0);
        p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(authorFont()).elidedText(qs(app.app.title), Qt::ElideRight, title.width()));
    }

    // Header: stars, author, and the details at the right end; the author gives way first.
    const QRectF& h = parts.header;
    Stars::paint(*p, QPointF(h.left(), h.center().y() - kStar / 2.0), r.stars(), kStar);
    const QFontMetricsF dm(detailsFont());
    // Room for five stars whatever the rating, so the authors' names line up from card to card.
    const qreal left = h.left() + 5 * kStar + 10;
    const qreal room = h.right() - left;
    // At most 60% of the room: of 400 the details take up to 240, which leaves the author at least
    // 148 after the gap of 12.
    const QString details = dm.elidedText(ReviewCard::details(r), Qt::ElideRight, room * 0.6);
    const qreal detailsW = dm.horizontalAdvance(details);
    p->setFont(detailsFont());
    p->setPen(Theme::grey);
    p->drawText(QRectF(h.right() - detailsW, h.top(), detailsW, h.height()),
                Qt::AlignRight | Qt::AlignVCenter, details);
    const QFontMetricsF am(authorFont());
    const qreal authorW = std::max<qreal>(0, room - detailsW - 12);
    const QString author = am.elidedText(qs(r.author()), Qt::ElideRight, authorW);
    p->setPen(Qt::NoPen);
    p->setBrush(highlight());
    // Searches the shortened name, so the boxes are measured on the very text that is drawn. They
    // are painted first, to lie under it.
    for (const auto& [start, end] : searchHits(author, words)) {
        const qreal x0 = left + am.horizontalAdvance(author.left(start));
        const qreal x1 = left + am.horizontalAdvance(author.left(end));
        p->drawRoundedRect(QRectF(x0 - 1, h.top() + 1, x1 - x0 + 2, h.height() - 2), 3, 3);
    }
    p->setFont(authorFont());
    p->setPen(Theme::text);
    p->drawText(QRectF(left, h.top(), authorW, h.height()), Qt::AlignLeft | Qt::AlignVCenter, author);

    // The layouts' formats carry no text colour, so the pen decides it; grey marks a review
    // without text.
    p->setPen(r.text().empty() ? Theme::grey : Theme::text);
    text.draw(p, parts.text.topLeft());

    // This state is that of the whole item, so the button is tinted wherever the mouse is on the
    // card.
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (r.reply()) {
        p->setPen(Qt::NoPen);
        p->setBrush(Theme::raised);
        p->drawRoundedRect(parts.reply, 8, 8);
        p->setPen(Theme::grey);
        reply.draw(p, parts.reply.topLeft() + QPointF(kBoxPad, kBoxPad));
        paintButton(*p, parts.edit, Icon::edit, ReviewModel::answerLabel(r), hovered);
    } else {
        paintButton(*p, parts.reply, Icon::reply, ReviewModel::answerLabel(r), hovered);
    }
    p->restore();
}

// Answers only the release of the left button, and returns true only when a signal was sent,
// leaving other events to the view.
bool ReviewCard::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() != Qt::LeftButton) return false;
    const Review& r = model_.review(index.row());
    const Parts p = parts(option.rect, r, model_.namesApps());
    if ((r.reply() ? p.edit : p.reply).contains(e->position())) {
        emit replyRequested(index.row());
        return true;
    }
    if (model_.namesApps()) {
        // The icon and the title take the click, not the blank rest of the line.
        const qreal titleW =
            QFontMetricsF(authorFont()).horizontalAdvance(qs(model_.app(index.row()).app.title));
        if (QRectF(p.app.left(), p.app.top(), 26 + titleW, p.app.height()).contains(e->position())) {
            emit appRequested(index.row());
            return true;
        }
    }
    return false;
}
