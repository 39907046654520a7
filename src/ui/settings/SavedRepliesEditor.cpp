/*
 * Shows saved replies as rows with move, edit and remove buttons, plus one text field that serves
 * both for a new reply and for changing an old one. A change is made on a copy of the list and
 * goes through save(), which locks the field, runs the given action and takes the copy over only
 * on success. A new list leads to showRows(), which rebuilds the rows and lets placeEditor() fit
 * the field between them. editing_ keeps the rows still while a text is written, and saving_ keeps
 * a second save from starting. Focus is set last, once the rows are final.
 */
#include "ui/settings/SavedRepliesEditor.h"

#include "core/TextUtil.h"
#include "ui/app/ReplyDialog.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Attempt.h"
#include "ui/widgets/Shortcuts.h"
#include "ui/widgets/TextLabel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
// Saved replies beyond this many have no key of their own in the reply dialog.
constexpr int kKeyed = 9;
constexpr int kShownLine = 48;

QString iconButtonStyle() {
    return QStringLiteral(
               "QPushButton { background: transparent; border: 1px solid transparent; padding: 4px; }"
               "QPushButton:hover { background: %1; }"
               "QPushButton:focus { border-color: %2; }")
        .arg(Theme::raised.name(), Theme::primary.name());
}
} // namespace

SavedRepliesEditor::SavedRepliesEditor(std::vector<std::string> replies, Change change, QWidget* parent)
    : QWidget(parent), replies_(std::move(replies)), change_(std::move(change)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    note_ = textLabel(tr2("Kayıtlı yanıtlar, bir yoruma cevap yazarken tek tuşla metne eklenir (Ctrl+1…9). "
                          "Metindeki {author} yorumu yazanın adıyla, {app} uygulamanın adıyla doldurulur.",
                          "Saved replies go into your answer to a review with one key (Ctrl+1…9). {author} "
                          "in the text is filled in with the reviewer's name, {app} with the app's name."),
                      13, Theme::grey, QFont::Normal, this);
    note_->setObjectName(QStringLiteral("savedRepliesNote"));
    note_->setWordWrap(true);
    column->addWidget(note_);

    rows_ = new QVBoxLayout;
    rows_->setSpacing(8);
    column->addLayout(rows_);

    editor_ = new QFrame(this);
    editor_->setObjectName(QStringLiteral("savedReplyEditor"));
    editor_->setStyleSheet(
        QStringLiteral(
            "QFrame#savedReplyEditor { border: 1px solid %1; border-radius: 8px; background: %2; }")
            .arg(Theme::line.name(), Theme::background.name()));
    auto* editing = new QVBoxLayout(editor_);
    editing->setContentsMargins(12, 10, 12, 12);
    editing->setSpacing(8);
    editorTitle_ = textLabel({}, 13, Theme::text, QFont::DemiBold, editor_);
    editing->addWidget(editorTitle_);
    text_ = new QPlainTextEdit(editor_);
    text_->setObjectName(QStringLiteral("savedReplyField"));
    text_->setTabChangesFocus(true);
    text_->setFont(Theme::font(14));
    text_->setPlaceholderText(
        tr2("Merhaba {author}, yorumun için teşekkürler!", "Hi {author}, thanks for your review!"));
    text_->setStyleSheet(
        QStringLiteral(
            "QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 8px; padding: 6px;"
            " color: %3; }"
            "QPlainTextEdit:focus { border-color: %4; }")
            .arg(Theme::surface.name(), Theme::border.name(), Theme::text.name(), Theme::blue.name()));
    // Room for four lines, then the frame and the style sheet's 6 px padding above and below, then
    // the document margin twice. A line spacing of 20, a frame of 1 and a margin of 4 give 80 + 14
    // + 8 = 102. The 6 has to follow the padding set above.
    text_->setFixedHeight(4 * text_->fontMetrics().lineSpacing() + 2 * (text_->frameWidth() + 6) +
                          2 * int(text_->document()->documentMargin()));
    text_->installEventFilter(this);
    // The slot uses counter_, saveButton_ and cancelButton_, which are created further down, so no
    // text may be set before they exist.
    connect(text_, &QPlainTextEdit::textChanged, this, &SavedRepliesEditor::countCharacters);
    editing->addWidget(text_);
    auto* foot = new QHBoxLayout;
    foot->setSpacing(10);
    auto* hint = textLabel(tr2("{author}: yorumu yazan · {app}: uygulamanın adı · Ctrl+Enter kaydeder",
                               "{author}: the reviewer · {app}: the app's name · Ctrl+Enter saves"),
                           12, Theme::grey, QFont::Normal, editor_);
    hint->setWordWrap(true);
    foot->addWidget(hint, 1);
    counter_ = textLabel({}, 12, Theme::grey, QFont::Normal, editor_);
    counter_->setObjectName(QStringLiteral("savedReplyCounter"));
    foot->addWidget(counter_, 0, Qt::AlignTop);
    editing->addLayout(foot);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    cancelButton_ = new QPushButton(tr2("Vazgeç", "Cancel"), editor_);
    cancelButton_->setObjectName(QStringLiteral("cancelSavedReply"));
    cancelButton_->setAccessibleName(cancelButton_->text());
    cancelButton_->setProperty("kind", "text");
    connect(cancelButton_, &QPushButton::clicked, this, &SavedRepliesEditor::cancel);
    actions->addWidget(cancelButton_);
    saveButton_ = new QPushButton(tr2("Kaydet", "Save"), editor_);
    saveButton_->setObjectName(QStringLiteral("saveSavedReply"));
    saveButton_->setAccessibleName(saveButton_->text());
    saveButton_->setToolTip(QStringLiteral("Ctrl+Enter"));
    connect(saveButton_, &QPushButton::clicked, this, &SavedRepliesEditor::submit);
    actions->addWidget(saveButton_);
    editing->addLayout(actions);
    editor_->hide();
    for (QWidget* w : {cancelButton_, saveButton_})
        w->installEventFilter(this);

    auto* addRow = new QHBoxLayout;
    addButton_ = new QPushButton(tr2("Yanıt ekle", "Add reply"), this);
    addButton_->setObjectName(QStringLiteral("addSavedReply"));
    addButton_->setAccessibleName(addButton_->text());
    addButton_->setProperty("kind", "outlined");
    connect(addButton_, &QPushButton::clicked, this, &SavedRepliesEditor::add);
    addRow->addWidget(addButton_);
    addRow->addStretch();
    column->addLayout(addRow);

    for (QPushButton* b : {cancelButton_, saveButton_, addButton_})
        b->setCursor(Qt::PointingHandCursor);
    showRows();
}

// An equal list changes nothing, so the rows and the keyboard focus survive a state update that
// did not concern the replies.
void SavedRepliesEditor::setReplies(std::vector<std::string> replies) {
    if (replies == replies_) return;
    replies_ = std::move(replies);
    // Should the reply being edited be gone, what is typed is kept as a new one.
    if (editing_ && *editing_ >= static_cast<int>(replies_.size())) editing_ = -1;
    showRows();
}

// Throws the rows away, builds one per entry of replies_ and calls placeEditor(). The buttons of a
// row hold its index, so replies_ must not change without this call.
void SavedRepliesEditor::showRows() {
    // Later, not now: the click that changed the list may come from one of these rows.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // The field is one widget used again and again, so here it only leaves the layout.
        if (item->widget() != editor_) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    note_->setVisible(replies_.empty());
    QWidget* previous = nullptr;
    for (int i = 0; i < static_cast<int>(replies_.size()); ++i) {
        QWidget* r = row(i);
        rows_->addWidget(r);
        for (QPushButton* b : r->findChildren<QPushButton*>()) {
            if (previous) setTabOrder(previous, b);
            previous = b;
        }
    }
    placeEditor();
}

// Builds the row for one reply; `index` must be valid. The click handlers keep it by value, which
// stays right because a changed list brings new rows.
QWidget* SavedRepliesEditor::row(int index) {
    const QString text = qs(replies_[static_cast<std::size_t>(index)]);
    const QString subject = ReplyDialog::firstLine(text, kShownLine);
    auto* r = new QFrame(this);
    r->setObjectName(QStringLiteral("savedReply"));
    r->setStyleSheet(QStringLiteral("QFrame#savedReply { border: 1px solid %1; border-radius: 8px; }")
                         .arg(Theme::line.name()));
    auto* line = new QHBoxLayout(r);
    line->setContentsMargins(12, 8, 6, 8);
    line->setSpacing(10);
    // The key that inserts it in the reply dialog; the column keeps its width for the rows without one.
    const QList<QKeySequence> keys = Shortcuts::keys(Shortcut::savedReply);
    auto* key = textLabel(
        index < kKeyed && index < keys.size() ? keys[index].toString(QKeySequence::NativeText) : QString(),
        11, Theme::grey, QFont::DemiBold, r);
    key->setObjectName(QStringLiteral("savedReplyKey"));
    // On the first line's baseline, beside the larger text.
    key->setContentsMargins(0, QFontMetrics(Theme::font(13)).ascent() - key->fontMetrics().ascent(), 0, 0);
    key->setFixedWidth(key->fontMetrics().horizontalAdvance(QStringLiteral("Ctrl+9")) + 4);
    line->addWidget(key, 0, Qt::AlignTop);
    auto* shown = textLabel(text, 13, Theme::text, QFont::Normal, r);
    shown->setObjectName(QStringLiteral("savedReplyText"));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(shown, 1);

    QPushButton* up = iconButton(Icon::expandLess, tr2("Yukarı taşı", "Move up"), subject, "moveReplyUp", r);
    connect(up, &QPushButton::clicked, this, [this, index] { move(index, -1); });
    QPushButton* down =
        iconButton(Icon::expandMore, tr2("Aşağı taşı", "Move down"), subject, "moveReplyDown", r);
    connect(down, &QPushButton::clicked, this, [this, index] { move(index, 1); });
    QPushButton* change = iconButton(Icon::editNote, tr2("Düzenle", "Edit"), subject, "editReply", r);
    connect(change, &QPushButton::clicked, this, [this, index] { edit(index); });
    QPushButton* drop = iconButton(Icon::close, tr2("Kaldır", "Remove"), subject, "removeReply", r);
    connect(drop, &QPushButton::clicked, this, [this, index] { remove(index); });
    for (QPushButton* b : {up, down, change, drop})
        line->addWidget(b, 0, Qt::AlignTop);
    return r;
}

// The button shows just an icon, so screen readers get the name with the subject: "Edit: Thanks!"
// tells it from the same button in other rows.
QPushButton* SavedRepliesEditor::iconButton(Icon icon, const QString& name, const QString& subject,
                                            const char* objectName, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setIcon(Icons::icon(icon, 18, Theme::grey));
    b->setIconSize({18, 18});
    b->setToolTip(name);
    b->setAccessibleName(name + QStringLiteral(": ") + subject);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(iconButtonStyle());
    return b;
}

void SavedRepliesEditor::add() {
    if (!editing_) openEditor(-1);
}

void SavedRepliesEditor::edit(int index) {
    if (editing_ || index < 0 || index >= static_cast<int>(replies_.size())) return;
    openEditor(index);
}

// `index` must hold a value, since it is read without a check; below 0 means a new reply. editing_
// is set first because placeEditor() works from it, and focus comes once the field is shown.
void SavedRepliesEditor::openEditor(std::optional<int> index) {
    editing_ = index;
    const bool isNew = *index < 0;
    editorTitle_->setText(isNew ? tr2("Yeni kayıtlı yanıt", "New saved reply")
                                : tr2("Kayıtlı yanıtı düzenle", "Edit saved reply"));
    text_->setAccessibleName(editorTitle_->text());
    text_->setPlainText(isNew ? QString() : qs(replies_[static_cast<std::size_t>(*index)]));
    text_->moveCursor(QTextCursor::End);
    placeEditor();
    text_->setFocus();
}

// Brings rows, buttons and field in line with editing_. The field is taken out first so that a
// position in rows_ equals an index into replies_. With A, B, C and editing_ at 1, B's row is
// hidden and the field goes in at position 1: A, field, hidden B, C. From the field on, positions
// are then off by one until it is taken out again.
void SavedRepliesEditor::placeEditor() {
    rows_->removeWidget(editor_);
    const int last = rows_->count() - 1;
    for (int i = 0; i <= last; ++i) {
        QWidget* r = rows_->itemAt(i)->widget();
        r->setVisible(!editing_ || *editing_ != i);
        // While a reply is written the list holds still, so the field always replaces the one it edits.
        for (QPushButton* b : r->findChildren<QPushButton*>()) {
            const QString name = b->objectName();
            // The ends have nowhere to go: of three rows the first cannot move up and the last
            // cannot move down, and a single row has both buttons off.
            b->setEnabled(!editing_ && (name == u"moveReplyUp"     ? i > 0
                                        : name == u"moveReplyDown" ? i < last
                                                                   : true));
        }
    }
    addButton_->setVisible(!editing_);
    if (!editing_) {
        editor_->hide();
        return;
    }
    // In place of the reply it changes, or below the list for a new one.
    rows_->insertWidget(*editing_ < 0 ? rows_->count() : *editing_, editor_);
    editor_->show();
    // After the rows before it, before those after it.
    QWidget* before = addButton_;
    // Finds the last button above the field; the hidden row comes after the field and is not
    // looked at. If `before` is still addButton_, no row stands above and that link is left out.
    for (int i = 0; i < rows_->indexOf(editor_); ++i)
        for (QPushButton* b : rows_->itemAt(i)->widget()->findChildren<QPushButton*>())
            before = b;
    if (before != addButton_) setTabOrder(before, text_);
    setTabOrder(text_, cancelButton_);
    setTabOrder(cancelButton_, saveButton_);
}

// Runs when the text changes and also from save(), which uses it to lock the field and to open it
// again. Hence Save depends on both saving_ and the text.
void SavedRepliesEditor::countCharacters() {
    const QString text = text_->toPlainText();
    if (ReplyDialog::perceivedLength(text) > ReplyDialog::kMaxLength) {
        // A saved reply is inserted into an answer of this length at most.
        const QSignalBlocker quiet(text_);
        // Setting the text would emit textChanged and run this method again, hence the blocked
        // signals. It also puts the cursor at the start, so the next line moves it to the end.
        text_->setPlainText(ReplyDialog::cut(text, ReplyDialog::kMaxLength));
        text_->moveCursor(QTextCursor::End);
    }
    counter_->setText(QStringLiteral("%1/%2")
                          .arg(ReplyDialog::perceivedLength(text_->toPlainText()))
                          .arg(ReplyDialog::kMaxLength));
    saveButton_->setEnabled(!saving_ && !text_->toPlainText().trimmed().isEmpty());
    // What is on its way to the file is what stays in the field should the save fail.
    text_->setReadOnly(saving_);
    cancelButton_->setEnabled(!saving_);
}

// Works on a copy, so replies_ still holds the saved list if saving fails. With A and B saved, a
// new C gives A, B, C, while C written over reply 0 gives C, B. The blank check ignores
// surrounding spaces, but the text is stored as typed.
void SavedRepliesEditor::submit() {
    if (!editing_ || saving_) return;
    const QString text = text_->toPlainText();
    if (text.trimmed().isEmpty()) return;
    std::vector<std::string> next = replies_;
    const int at = *editing_;
    if (at < 0) {
        next.push_back(text.toStdString());
    } else {
        next[static_cast<std::size_t>(at)] = text.toStdString();
    }
    // The field stays open until the list is saved, so a failed save loses nothing typed.
    save(std::move(next), at < 0 ? Control::add : Control::edit, at);
}

void SavedRepliesEditor::cancel() {
    if (!editing_ || saving_) return;
    const int at = *editing_;
    editing_.reset();
    placeEditor();
    focusControl(at < 0 ? Control::add : Control::edit, at);
}

// Swaps a reply with its neighbour. From A, B, C, moving index 2 by -1 gives A, C, B, and focus
// goes to position 1, so the next press moves the same reply on.
void SavedRepliesEditor::move(int index, int by) {
    const int to = index + by;
    // Row buttons stay enabled while a save runs; saving_ is what keeps a second change from
    // starting on the old list.
    if (saving_ || editing_ || to < 0 || to >= static_cast<int>(replies_.size())) return;
    std::vector<std::string> next = replies_;
    std::swap(next[static_cast<std::size_t>(index)], next[static_cast<std::size_t>(to)]);
    save(std::move(next), by < 0 ? Control::moveUp : Control::moveDown, to);
}

// Focus is asked for at the removed reply's own index, where the next one has moved up;
// focusControl() steps back if it was the last.
void SavedRepliesEditor::remove(int index) {
    if (saving_ || editing_ || index < 0 || index >= static_cast<int>(replies_.size())) return;
    std::vector<std::string> next = replies_;
    next.erase(next.begin() + index);
    save(std::move(next), Control::remove, index);
}

// Adding, editing, moving and removing all end here. The callback has this widget as its context
// and keeps `list`, so that exactly what was sent becomes replies_.
void SavedRepliesEditor::save(std::vector<std::string> list, Control then, int at) {
    saving_ = true;
    countCharacters();
    QCoro::connect(attempt(change_(list)), this, [this, list, then, at](const Attempt<std::monostate>& done) {
        saving_ = false;
        countCharacters();
        // replies_ and editing_ are left as they are on failure: the rows stay and an open field
        // keeps its text.
        if (done.failed()) {
            emit saveFailed(qs(done.error));
            return;
        }
        // Comes before the rows are drawn, so placeEditor() finds the field closed. A move or a
        // removal leaves editing_ alone.
        if (then == Control::add || then == Control::edit) editing_.reset();
        std::vector<std::string> saved = list;
        // Already shown when the saved settings came back first.
        if (saved != replies_) {
            replies_ = std::move(saved);
            showRows();
        } else {
            placeEditor();
        }
        focusControl(then, at);
    });
}

// Reads positions in rows_ as reply indexes, so placeEditor() must have taken the field out
// before. After removing the last of three replies, `at` is 2 and `count` is 2, so row 1 is used;
// after removing the only one, the Add button gets the focus.
void SavedRepliesEditor::focusControl(Control control, int at) {
    // The keyboard stays with the reply it acted on, or the nearest control left.
    const int count = rows_->count();
    if (count == 0 || control == Control::add || at < 0) {
        addButton_->setFocus();
        return;
    }
    QWidget* r = rows_->itemAt(std::min(at, count - 1))->widget();
    const char* order[] = {"moveReplyUp", "moveReplyDown", "editReply", "removeReply"};
    const char* wanted = control == Control::moveUp     ? "moveReplyUp"
                         : control == Control::moveDown ? "moveReplyDown"
                         : control == Control::edit     ? "editReply"
                                                        : "removeReply";
    auto* first = r->findChild<QPushButton*>(QString::fromLatin1(wanted));
    if (first && first->isEnabled()) return first->setFocus();
    // The wanted button may be off: a reply moved to the top cannot go further up, so focus goes
    // to the first enabled button, here the one for moving down.
    for (const char* name : order)
        if (auto* b = r->findChild<QPushButton*>(QString::fromLatin1(name)); b && b->isEnabled())
            return b->setFocus();
}

// Sees the keys of the text and its two buttons first. Qt sends ShortcutOverride ahead of
// KeyPress: accepting it for Escape keeps a shortcut elsewhere from taking the key, and the
// KeyPress that follows calls cancel().
bool SavedRepliesEditor::eventFilter(QObject* watched, QEvent* event) {
    const bool inEditor = watched == text_ || watched == cancelButton_ || watched == saveButton_;
    if (inEditor && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool escape = key->key() == Qt::Key_Escape;
        const bool send = watched == text_ && Shortcuts::matches(Shortcut::saveSavedReply, key);
        if (event->type() == QEvent::ShortcutOverride) {
            // Escape closes the field here, not the page.
            if (escape) event->accept();
            return escape;
        }
        if (escape) {
            cancel();
            return true;
        }
        if (send) {
            submit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
