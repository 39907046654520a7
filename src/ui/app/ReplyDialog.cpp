#include "ui/app/ReplyDialog.h"

#include "core/Records.h"
#include "state/DashboardController.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Attempt.h"
#include "ui/widgets/ElidedText.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/Shortcuts.h"
#include "ui/widgets/TextLabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kWidth = 520;
constexpr int kMaxLines = 5;
// Saved replies beyond this many are in the menu only.
constexpr int kKeyed = 9;
constexpr int kMenuLine = 48;

const QString kAuthor = QStringLiteral("{author}");
const QString kApp = QStringLiteral("{app}");

bool isLineEnd(QChar c) {
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool isBlank(QChar c) {
    return c.isSpace() && !isLineEnd(c);
}

bool closesUp(QChar c) {
    return QStringView(u",.;:!?)").contains(c);
}

QString publishText(bool editing) {
    return editing ? tr2("Güncelle", "Update") : tr2("Yayınla", "Publish");
}
} // namespace

ReplyDialog::ReplyDialog(DashboardController& controller, const PlayApp& app, const Review& review,
                         QWidget* parent)
    : QDialog(parent), controller_(controller), packageName_(app.packageName), reviewId_(review.id()),
      author_(review.author()), appTitle_(app.title), saved_(controller.state().settings.replies),
      editing_(review.reply().has_value()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const QString title =
        editing_ ? tr2("Yanıtı düzenle", "Edit reply") : tr2("Yoruma cevap ver", "Reply to review");
    setWindowTitle(title);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(textLabel(title, 17, Theme::text, QFont::DemiBold, this));

    // A rating without words has nothing to quote.
    if (const QString text = qs(review.text()).trimmed(); !text.isEmpty()) {
        const QFont quoteFont = Theme::font(13);
        auto* quote = textLabel(elidedLines(u'"' + text + u'"', quoteFont, kWidth - 48, 4), 13, Theme::grey,
                                QFont::Normal, this);
        quote->setObjectName(QStringLiteral("quote"));
        column->addWidget(quote);
    }

    field_ = new QPlainTextEdit(this);
    field_->setObjectName(QStringLiteral("replyText"));
    field_->setAccessibleName(title);
    field_->setTabChangesFocus(true);
    field_->setFont(Theme::font(14));
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    field_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: "
                       "8px; padding: 6px; color: %3; }"
                       "QPlainTextEdit:focus { border-color: %4; }")
            .arg(Theme::surface.name(), Theme::border.name(), Theme::text.name(), Theme::blue.name()));
    connect(field_, &QPlainTextEdit::textChanged, this, &ReplyDialog::keepWithinLimit);
    column->addWidget(field_);
    counter_ = textLabel(QStringLiteral("0/%1").arg(kMaxLength), 12, Theme::grey, QFont::Normal, this);
    counter_->setObjectName(QStringLiteral("counter"));
    counter_->setAlignment(Qt::AlignRight);
    column->addWidget(counter_);

    column->addWidget(textLabel(
        tr2("Cevap mağazada herkese açık yayınlanır.", "The reply is published publicly on the store."), 12,
        Theme::amber, QFont::Normal, this));

    auto* buttons = new QHBoxLayout;
    savedReplies_ = new QPushButton(tr2("Kayıtlı yanıtlar", "Saved replies"), this);
    savedReplies_->setObjectName(QStringLiteral("savedReplies"));
    savedReplies_->setAccessibleName(savedReplies_->text());
    savedReplies_->setProperty("kind", "outlined");
    // The menu's arrow inside the button's right edge rather than over its corner.
    savedReplies_->setStyleSheet(QStringLiteral(
        "QPushButton { padding-right: 30px; }"
        "QPushButton:focus { padding-right: 29px; }"
        "QPushButton::menu-indicator { subcontrol-origin: padding; subcontrol-position: right center;"
        " right: 10px; }"));
    if (saved_.empty()) {
        savedReplies_->setEnabled(false);
        savedReplies_->setToolTip(tr2("Kayıtlı yanıtları Ayarlar sayfasındaki \"Kayıtlı yanıtlar\" bölümünde "
                                      "ekleyebilirsin.",
                                      "Add saved replies on the Settings page, under \"Saved replies\"."));
    } else {
        const QList<QKeySequence> keys = Shortcuts::keys(Shortcut::savedReply);
        const int keyed = std::min<int>({kKeyed, int(saved_.size()), int(keys.size())});
        savedReplies_->setToolTip(QStringLiteral("%1 (%2…%3)")
                                      .arg(savedReplies_->text(),
                                           keys.front().toString(QKeySequence::NativeText),
                                           keys[keyed - 1].toString(QKeySequence::NativeText)));
        auto* menu = new QMenu(savedReplies_);
        menu->setObjectName(QStringLiteral("savedRepliesMenu"));
        menu->setAccessibleName(savedReplies_->text());
        for (int i = 0; i < static_cast<int>(saved_.size()); ++i) {
            QString label = firstLine(qs(saved_[static_cast<std::size_t>(i)]), kMenuLine);
            QAction* action = menu->addAction(label.replace(u'&', QStringLiteral("&&")));
            if (i < keyed) {
                action->setShortcut(keys[i]);
                // Also while the menu is closed, wherever the keyboard is in the dialog.
                addAction(action);
            }
            connect(action, &QAction::triggered, this, [this, i] { insertSaved(i); });
        }
        savedReplies_->setMenu(menu);
    }
    savedReplies_->setAccessibleDescription(savedReplies_->toolTip());
    buttons->addWidget(savedReplies_);
    buttons->addStretch();
    cancel_ = new QPushButton(tr2("Vazgeç", "Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAccessibleName(cancel_->text());
    cancel_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; }"
                                          "QPushButton:hover { background: %2; }")
                               .arg(Theme::blue.name(), Theme::raised.name()));
    connect(cancel_, &QPushButton::clicked, this, &ReplyDialog::reject);
    buttons->addWidget(cancel_);
    publish_ = new QPushButton(publishText(editing_), this);
    publish_->setObjectName(QStringLiteral("publish"));
    publish_->setAccessibleName(publish_->text());
    publish_->setToolTip(QStringLiteral("Ctrl+Enter"));
    connect(publish_, &QPushButton::clicked, this, &ReplyDialog::publish);
    buttons->addWidget(publish_);
    column->addLayout(buttons);

    field_->installEventFilter(this);
    if (editing_) {
        field_->setPlainText(qs(*review.reply()));
        field_->moveCursor(QTextCursor::End);
    }
    fitHeight();
    field_->setFocus();
}

int ReplyDialog::perceivedLength(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (graphemes.toNextBoundary() > 0)
        ++n;
    return n;
}

QString ReplyDialog::cut(const QString& text, int max) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary())
        if (++n == max) return text.left(end);
    return text;
}

QString ReplyDialog::fill(const QString& saved, const QString& author, const QString& app) {
    const QString name = author.trimmed();
    QString out;
    out.reserve(saved.size());
    for (qsizetype i = 0; i < saved.size();) {
        const QStringView rest = QStringView(saved).mid(i);
        if (rest.startsWith(kApp)) {
            out += app;
            i += kApp.size();
        } else if (rest.startsWith(kAuthor)) {
            i += kAuthor.size();
            if (!name.isEmpty()) {
                out += name;
                continue;
            }
            // "Hi {author}, thanks" reads "Hi, thanks" and "Thanks {author} for" reads "Thanks for".
            const bool spaceBefore = !out.isEmpty() && isBlank(out.back());
            const bool lineStart = out.isEmpty() || isLineEnd(out.back());
            const QChar next = i < saved.size() ? saved[i] : QChar(u'\n');
            if ((spaceBefore || lineStart) && isBlank(next)) {
                ++i;
            } else if (spaceBefore && (isLineEnd(next) || closesUp(next))) {
                out.chop(1);
            }
        } else {
            out += saved[i++];
        }
    }
    return out;
}

QString ReplyDialog::firstLine(const QString& text, int max) {
    QString line;
    for (const QString& l : text.split(u'\n'))
        if (line = l.trimmed(); !line.isEmpty()) break;
    if (perceivedLength(line) <= max) return line;
    return cut(line, max - 1).trimmed() + u'…';
}

void ReplyDialog::insertSaved(int index) {
    if (sending_ || index < 0 || index >= static_cast<int>(saved_.size())) return;
    QTextCursor cursor = field_->textCursor();
    // The saved text gives way when the answer is nearly full: what is already written stays.
    const int kept = perceivedLength(field_->toPlainText()) - perceivedLength(cursor.selectedText());
    const int room = kMaxLength - kept;
    if (room <= 0 && !cursor.hasSelection()) return;
    const QString text = fill(qs(saved_[static_cast<std::size_t>(index)]), qs(author_), qs(appTitle_));
    cursor.insertText(room > 0 ? cut(text, room) : QString());
    field_->setTextCursor(cursor);
    field_->setFocus();
}

void ReplyDialog::keepWithinLimit() {
    const QString text = field_->toPlainText();
    if (perceivedLength(text) > kMaxLength) {
        const QSignalBlocker quiet(field_);
        field_->setPlainText(cut(text, kMaxLength));
        field_->moveCursor(QTextCursor::End);
    }
    counter_->setText(QStringLiteral("%1/%2").arg(perceivedLength(field_->toPlainText())).arg(kMaxLength));
    fitHeight();
}

void ReplyDialog::fitHeight() {
    // From one line up to five; longer texts scroll.
    int lines = 0;
    for (QTextBlock b = field_->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, kMaxLines);
    const int frame = 2 * (field_->frameWidth() + 6) + 2 * int(field_->document()->documentMargin());
    field_->setFixedHeight(lines * field_->fontMetrics().lineSpacing() + frame);
}

void ReplyDialog::setSending(bool on) {
    sending_ = on;
    field_->setReadOnly(on);
    publish_->setEnabled(!on);
    cancel_->setEnabled(!on);
    savedReplies_->setEnabled(!on && !saved_.empty());
    publish_->setText(!on        ? publishText(editing_)
                      : editing_ ? tr2("Güncelleniyor…", "Updating…")
                                 : tr2("Yayınlanıyor…", "Publishing…"));
}

void ReplyDialog::publish() {
    if (sending_) return;
    const QString text = field_->toPlainText().trimmed();
    if (text.isEmpty()) return;
    if (error_) {
        error_->deleteLater();
        error_ = nullptr;
    }
    setSending(true);
    QCoro::connect(attempt(controller_.reply(packageName_, reviewId_, text.toStdString())), this,
                   [this](const Attempt<std::monostate>& sent) {
                       setSending(false);
                       if (!sent.failed()) {
                           emit published();
                           accept();
                           return;
                       }
                       // What was typed stays, with the reason beside it.
                       error_ = new ErrorBox(
                           tr2("Gönderilemedi: %1", "Couldn't send: %1").arg(qs(sent.error)), this);
                       error_->setObjectName(QStringLiteral("replyError"));
                       auto* column = static_cast<QVBoxLayout*>(layout());
                       column->insertWidget(column->indexOf(counter_) + 1, error_);
                       field_->setFocus();
                   });
}

bool ReplyDialog::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+Enter sends; Enter alone breaks the line.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (Shortcuts::matches(Shortcut::sendReply, key)) {
            publish();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReplyDialog::reject() {
    // A reply on its way is neither cancelled nor forgotten: its outcome is still shown here.
    if (!sending_) QDialog::reject();
}
