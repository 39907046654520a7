/*
 * Builds the small composite widgets of the set-up pages as free functions that keep no state
 * between calls. They return a widget under the given parent, with its signals already connected,
 * so a page just places it in a layout. clicks() numbers its rows with Badge and sends their text
 * through line(), note() paints its background with TintedBox, and openButton() starts from
 * button(). Text and colours are fixed when a piece is built, so a change means building it again.
 */
#include "ui/setup/WizardParts.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/TextLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace WizardParts {

QWidget* header(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* t = textLabel(title, 24, Theme::text, QFont::Bold, box);
    t->setWordWrap(true);
    t->setAccessibleName(title);
    auto* s = textLabel(subtitle, 14, Theme::grey, QFont::Normal, box);
    s->setWordWrap(true);
    column->addWidget(t);
    column->addWidget(s);
    return box;
}

// Walks the text from mark to mark, building the HTML for display and a plain copy for screen
// readers side by side. With "Press ‹Save› now", open is 6 and close is 11, so "Press " is copied,
// "Save" becomes the chip, and the next pass starts at 12 and takes " now". An opening mark that
// is never closed stays in the text as it is.
QLabel* line(const QString& text, QWidget* parent) {
    // Our own texts, so rich text is safe here; every piece is escaped all the same.
    QString html;
    QString plain;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'‹', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'›', open);
        if (open < 0 || close < 0) {
            html += text.mid(at).toHtmlEscaped();
            plain += text.mid(at);
            break;
        }
        html += text.mid(at, open - at).toHtmlEscaped();
        const QString key = text.mid(open + 1, close - open - 1);
        // The three values go in with one arg() call, which fills the places in a single pass: a
        // key that itself contains "%1" is not replaced again. The non-breaking spaces widen the
        // coloured background on both sides of the key.
        html += QStringLiteral(
                    "<span style=\"background-color:%1; color:%2; font-weight:600;\">&nbsp;%3&nbsp;</span>")
                    .arg(Theme::line.name(), Theme::text.name(), key.toHtmlEscaped());
        plain += text.mid(at, open - at) + key;
        at = close + 1;
    }
    auto* label = new QLabel(parent);
    // Set explicitly rather than left to detection: a text without chips has no tags, and its
    // escaped "&amp;" could then show literally.
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setWordWrap(true);
    label->setFont(Theme::font(14));
    setLabelColor(label, Theme::text);
    label->setAccessibleName(plain);
    return label;
}

namespace {
// The small round number before an instruction.
class Badge : public QWidget {
public:
    Badge(int number, QWidget* parent) : QWidget(parent), number_(number) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(Theme::blue, 0.18));
        p.drawEllipse(rect());
        p.setPen(Theme::blue);
        p.setFont(Theme::font(12, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
};

// A tinted, rounded box behind its children.
class TintedBox : public QWidget {
public:
    TintedBox(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::alpha(color_, 0.35), 1));
        p.setBrush(Theme::alpha(color_, 0.08));
        // Half a pixel inwards on each side, so the one-pixel outline falls on whole pixels and is
        // not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor color_;
};
} // namespace

// Column 0 holds the badges and column 1 takes all the spare width. The badge number comes from
// the index and not from the grid row, because a widget below an instruction uses a row of its
// own. If the first of two instructions has one, they occupy rows 0 and 2 but are still numbered 1
// and 2. The grid reparents that widget to the content, so it belongs to the panel afterwards.
QWidget* clicks(const std::vector<Click>& lines, QWidget* parent) {
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        grid->addWidget(new Badge(static_cast<int>(i) + 1, content), row, 0, Qt::AlignTop);
        grid->addWidget(line(lines[i].text, content), row++, 1);
        if (lines[i].below) grid->addWidget(lines[i].below, row++, 1);
    }
    return new Panel(content, {}, nullptr, {16, 16, 16, 16}, parent);
}

QWidget* copyValue(const QString& label, const QString& value, std::function<void(const QString&)> copied,
                   QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(textLabel(label + QStringLiteral(": "), 14, Theme::grey, QFont::Normal, box));
    auto* v = textLabel(value, 14, Theme::text, QFont::Bold, box);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(v);
    auto* copy = new QToolButton(box);
    copy->setIcon(Icons::icon(Icon::contentCopy, 16, Theme::grey));
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    copy->setToolTip(tr2("Kopyala", "Copy"));
    // The value is part of the name, so that several copy buttons on one page can be told apart by
    // ear.
    copy->setAccessibleName(tr2("Kopyala", "Copy") + QStringLiteral(": ") + value);
    copy->setFocusPolicy(Qt::StrongFocus);
    // The value and the callback are kept by value, since the click comes long after this function
    // has returned. An empty callback is allowed and skipped.
    QObject::connect(copy, &QToolButton::clicked, box, [value, copied = std::move(copied)] {
        QApplication::clipboard()->setText(value);
        if (copied) copied(value);
    });
    row->addWidget(copy);
    row->addStretch();
    return box;
}

QWidget* note(NoteKind kind, const QString& text, QWidget* parent) {
    const QColor color = kind == NoteKind::info ? Theme::blue : Theme::amber;
    auto* box = new TintedBox(color, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(box);
    icon->setPixmap(Icons::pixmap(kind == NoteKind::info ? Icon::lightbulb : Icon::warning, 20, color));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = textLabel(text, 13, Theme::text, QFont::Normal, box);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    box->setAccessibleName(text);
    return box;
}

QPushButton* button(const QString& label, ButtonKind kind, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    // Indexed by the enum's value, so the order must match ButtonKind: green is 1 and gives
    // "green". A new kind needs its name at the same position, or the lookup picks the wrong entry
    // or runs past the end.
    static const char* const kinds[] = {"filled", "green", "outlined", "text"};
    b->setProperty("kind", kinds[static_cast<int>(kind)]);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QPushButton* openButton(const QString& label, const QUrl& url, ButtonKind kind, QWidget* parent) {
    auto* b = button(label, kind, parent);
    // The icon is drawn in a fixed colour, so it has to suit the button's look: the background
    // colour on the two solid kinds, blue on the others.
    const QColor ink =
        kind == ButtonKind::filled || kind == ButtonKind::green ? Theme::background : Theme::blue;
    b->setIcon(Icons::icon(Icon::openInNew, 16, ink));
    b->setToolTip(url.toString());
    QObject::connect(b, &QPushButton::clicked, b, [url] { QDesktopServices::openUrl(url); });
    return b;
}

} // namespace WizardParts
