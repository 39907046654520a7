/*
 * Builds the heading line of the table as nine child widgets placed by hand, with no layout. Four
 * are checkable buttons that turn a click into sortChosen with their own sort key; the other five
 * are plain labels. The mark on the current heading comes from outside through setSort, so control
 * runs from click to signal to the owner and back into setSort. On a resize the cells take their
 * rectangles from tableColumns by index, so the order of cells_ must match the order of those
 * columns.
 */
#include "ui/overview/AppTableHeader.h"

#include "ui/overview/AppRows.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QPainter>

namespace {
constexpr int kHeight = 34;
constexpr int kPad = 8;

// A heading that sorts the table; the current one is brighter and carries a small arrow.
class SortHeading : public QAbstractButton {
public:
    SortHeading(Sort sort, const QString& text, QWidget* parent) : QAbstractButton(parent), sort_(sort) {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    Sort sort() const { return sort_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont font = Theme::font(12, isChecked() ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        p.setPen(isChecked() ? Theme::text : Theme::grey);
        const QRect box = rect().adjusted(kPad, 0, -kPad, 0);
        // Room for the arrow: a 2 pixel gap plus its 12 pixels. A checked heading 80 wide has a 64
        // pixel box, so the text is cut to 50 and the arrow ends inside the right padding at the
        // latest.
        const int arrow = isChecked() ? 14 : 0;
        const QString shown =
            QFontMetrics(font).elidedText(text(), Qt::ElideRight, std::max(0, box.width() - arrow));
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (isChecked()) {
            const int x = box.left() + QFontMetrics(font).horizontalAdvance(shown) + 2;
            Icons::paint(p, QRectF(x, height() / 2.0 - 6, 12, 12), Icon::arrowDownward, Theme::text);
        }
    }

private:
    Sort sort_;
};
} // namespace

HeadText::HeadText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setFont(Theme::font(12));
    setContentsMargins(kPad, 0, kPad, 0);
    setMinimumWidth(0);
    // Lets a layout squeeze the label below the width of its text; paintEvent then shortens the
    // text with an ellipsis.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void HeadText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(Theme::grey);
    const QRect box = contentsRect();
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
}

AppTableHeader::AppTableHeader(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    auto sortable = [this](Sort s, const QString& text) {
        auto* h = new SortHeading(s, text, this);
        // A checkable button flips its own mark when clicked, even if it was the current one, so
        // the marks agree with the real order only after setSort has run.
        connect(h, &QAbstractButton::clicked, this, [this, s] { emit sortChosen(s); });
        return h;
    };
    cells_ = {
        sortable(Sort::name, tr2("Uygulama", "App")),
        new HeadText(tr2("Durum", "Status"), this),
        sortable(Sort::revenue, tr2("Kazanç", "Revenue")),
        new HeadText(QStringLiteral("eCPM"), this),
        sortable(Sort::installs, tr2("Yükleme", "Installs")),
        new HeadText(tr2("Aktif cihaz", "Active devices"), this),
        sortable(Sort::crash, tr2("Çökme", "Crashes")),
        new HeadText(QStringLiteral("ANR"), this),
        new HeadText(tr2("Puan", "Rating"), this),
    };
}

QAbstractButton* AppTableHeader::heading(Sort sort) const {
    // SortHeading has no Q_OBJECT macro, so qobject_cast cannot tell it from a label; dynamic_cast
    // can.
    for (QWidget* cell : cells_)
        if (auto* h = dynamic_cast<SortHeading*>(cell); h && h->sort() == sort) return h;
    return nullptr;
}

void AppTableHeader::setSort(Sort sort) {
    for (QWidget* cell : cells_)
        if (auto* h = dynamic_cast<SortHeading*>(cell)) h->setChecked(h->sort() == sort);
}

void AppTableHeader::resizeEvent(QResizeEvent*) {
    const auto columns = tableColumns(QRectF(rect()));
    for (std::size_t i = 0; i < cells_.size(); ++i)
        cells_[i]->setGeometry(columns[i].toRect());
}
