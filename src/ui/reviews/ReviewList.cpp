/*
 * Shows reviews with a search field, a count of matches and an export, and keeps the reader's
 * place when a new snapshot comes. ReviewModel holds the filter and the rows, ReviewCard draws
 * them, and ReviewViews keeps the filter under key_. A search or setFilter() ends in changed(),
 * which stores the filter, updates what is seen and tells listeners. show() notes the place before
 * the model changes and returns to it afterwards; because cards are laid out in batches, the
 * scrolling waits for the range to grow and is called off when the user scrolls, searches or
 * filters.
 */
#include "ui/reviews/ReviewList.h"

#include "present/CsvExport.h"
#include "ui/app/ReplyDialog.h"
#include "ui/artwork/AppIcon.h"
#include "ui/reviews/ReviewCard.h"
#include "ui/reviews/ReviewModel.h"
#include "ui/reviews/ReviewViews.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Announce.h"
#include "ui/widgets/CsvSave.h"
#include "ui/widgets/EmptyNote.h"
#include "ui/widgets/NotificationRole.h"
#include "ui/widgets/SearchField.h"
#include "ui/widgets/Shortcuts.h"
#include "ui/widgets/TextLabel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Lays out this many reviews before the first picture, then the rest in steps while the list is shown.
constexpr int kBatch = 20;

// Qt has separate codes for the main key and the one on the number pad.
bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

ReviewList::ReviewList(DashboardController& controller, ReviewViews& views, std::string key, bool namesApps,
                       const ReviewFilter& defaults, QWidget* parent)
    : QWidget(parent), controller_(controller), views_(views), key_(std::move(key)) {
    model_ = new ReviewModel(views_.indexes(), namesApps, this);
    // The filter kept for this key comes back before the controls are built, so the search field
    // can start with its query.
    model_->setFilter(views_.filter(key_, defaults));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    search_ = ::searchField(tr2("Yorumlarda ara", "Search reviews"),
                            Shortcuts::keys(Shortcut::findReviews).front(), this);
    search_->setObjectName(QStringLiteral("reviewSearch"));
    search_->setClearButtonEnabled(true);
    nameIconButtons(*search_);
    // Set before the signal is connected, so that the query brought back is not taken for typing.
    search_->setText(model_->filter().query);
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        ReviewFilter f = model_->filter();
        f.query = text;
        // Before the model changes: a new set of rows changes the scroll range, and a return still
        // waiting would then scroll the new results to the old place.
        stopReturning();
        model_->setFilter(std::move(f));
        changed();
    });
    top->addWidget(search_, 1);
    hits_ = textLabel(QString(), 13, Theme::grey, QFont::Normal, this);
    hits_->setObjectName(QStringLiteral("reviewHits"));
    setNotificationRole(hits_);
    top->addWidget(hits_);
    export_ = new QToolButton(this);
    export_->setObjectName(QStringLiteral("exportReviews"));
    export_->setIcon(Icons::icon(Icon::download, 20, Theme::grey));
    export_->setIconSize(QSize(20, 20));
    export_->setAutoRaise(true);
    export_->setCursor(Qt::PointingHandCursor);
    export_->setToolTip(tr2("Gösterilen yorumları CSV olarak dışa aktar", "Export the reviews shown as CSV"));
    export_->setAccessibleName(export_->toolTip());
    connect(export_, &QToolButton::clicked, this, &ReviewList::exportCsv);
    top->addWidget(export_);
    column->addLayout(top);

    body_ = new QStackedWidget(this);
    list_ = new QListView(body_);
    list_->setObjectName(QStringLiteral("reviewList"));
    list_->setAccessibleName(tr2("Yorumlar", "Reviews"));
    list_->setFrameShape(QFrame::NoFrame);
    // Scroll values in pixels are what place() and returnTo() calculate with, and a card may be
    // taller than the window.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->verticalScrollBar()->setSingleStep(40);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A change of width lays the cards out again, and the delegate then measures them for the new
    // width.
    list_->setResizeMode(QListView::Adjust);
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(kBatch);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list_->setModel(model_);
    list_->installEventFilter(this);
    // The view does not own its delegate, so the list is made its parent.
    card_ = new ReviewCard(*model_, list_);
    list_->setItemDelegate(card_);
    // The inbox's cards show their app's icon, which may arrive after they are drawn.
    if (namesApps) AppIcon::repaintOnArrival(*list_);
    connect(card_, &ReviewCard::replyRequested, this, [this](int row) { reply(row); });
    connect(card_, &ReviewCard::appRequested, this, [this](int row) {
        emit appRequested(model_->app(row).app.packageName, std::string(model_->review(row).id()));
    });
    // The current card's text, whole, for the clipboard.
    auto* copy = new QAction(tr2("Metni kopyala", "Copy text"), list_);
    copy->setShortcuts(Shortcuts::keys(Shortcut::copyReview));
    // Works only while the list itself has the focus, which leaves the same keys to the search
    // field when the user is typing there.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] {
        const QModelIndex current = list_->currentIndex();
        if (current.isValid()) QApplication::clipboard()->setText(qs(model_->review(current.row()).text()));
    });
    list_->addAction(copy);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &ReviewList::contextMenu);
    body_->addWidget(list_);

    auto* empty = new EmptyNote(QString(), body_);
    empty->setObjectName(QStringLiteral("noReviews"));
    empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty_ = empty;
    body_->addWidget(empty_);
    // Right after start-up the figures come from the preview, and the reviews a moment later.
    auto* reading = new EmptyNote(tr2("Yorumlar okunuyor…", "Reading the reviews…"), body_);
    reading->setObjectName(QStringLiteral("readingReviews"));
    reading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    reading_ = reading;
    body_->addWidget(reading_);
    column->addWidget(body_, 1);

    connect(Shortcuts::bind(Shortcut::findReviews, this), &QShortcut::activated, this,
            &ReviewList::focusSearch);
    // The search finds more once the indexes of the apps' reviews are built.
    connect(&views_.indexes(), &ReviewIndexes::built, this, [this] {
        // Without search words the rows do not depend on the indexes, so there is nothing to redo.
        if (model_->words().empty()) return;
        model_->refresh();
        changed();
    });
}

const ReviewFilter& ReviewList::filter() const {
    return model_->filter();
}

void ReviewList::setFilter(ReviewFilter filter) {
    // The query belongs to the search field here, so the caller's is replaced. When nothing else
    // differs the call ends without a signal, and the scroll position stays.
    filter.query = model_->filter().query;
    if (filter == model_->filter()) return;
    stopReturning();
    model_->setFilter(std::move(filter));
    changed();
}

void ReviewList::setEmptyText(const QString& text) {
    // Only kept here; showBody() prefers its own texts while a search is on.
    emptyText_ = text;
    showBody();
}

void ReviewList::show(std::shared_ptr<const Metrics> metrics, std::vector<const AppData*> apps) {
    metrics_ = metrics;
    views_.indexes().prepare(apps);
    // Must come before the model takes the new snapshot, as it reads the old rows. It holds review
    // ids, which still name the same reviews when rows have moved.
    const Place before = place();
    // Three outcomes: no value means every cached height is dropped, a filled list names the
    // stored reviews whose cards changed, and an empty one leaves cards and scrolling alone. The
    // list has to be in ascending order for the binary search below.
    const std::optional<std::vector<int>> changedRows = model_->show(std::move(metrics), std::move(apps));
    if (!changedRows) {
        card_->forgetAll();
    } else if (!changedRows->empty()) {
        // A reply recorded changes its card's height: the list lays those cards out again.
        card_->forget(*changedRows);
        // Goes by rows because a changed review may be filtered out and then has no row to
        // announce.
        for (int row = 0; row < model_->rowCount(); ++row)
            if (std::binary_search(changedRows->begin(), changedRows->end(), model_->storedIndex(row)))
                emit card_->sizeHintChanged(model_->index(row));
    }
    // New reviews come in above, and answers make cards taller: the reader stays with the review they saw.
    if (!changedRows || !changedRows->empty()) returnTo(before);
    showBody();
    showHits();
}

// The common end of a new query, a new filter and freshly built indexes; listeners hear of it
// last, when the filter is kept and the body is up to date.
void ReviewList::changed() {
    views_.keep(key_, model_->filter());
    showBody();
    showHits();
    emit filterChanged(model_->filter());
}

void ReviewList::showBody() {
    // A partial snapshot does not have the reviews yet, so the reading note goes before both the
    // list and the empty note.
    const bool reading = metrics_ && metrics_->snapshot().partial;
    const bool searched = !model_->words().empty();
    // A search still running is asked about first, since having no rows says nothing until it
    // ends.
    empty_->setText(model_->searching() ? tr2("Aranıyor…", "Searching…")
                    : searched          ? tr2("Aramayla eşleşen yorum yok.", "No reviews match the search.")
                                        : emptyText_);
    body_->setCurrentWidget(reading                  ? reading_
                            : model_->rowCount() > 0 ? static_cast<QWidget*>(list_)
                                                     : empty_);
}

void ReviewList::showHits() {
    QString text;
    // A query of spaces alone gets no count.
    if (!model_->filter().query.trimmed().isEmpty()) {
        const int n = model_->rowCount();
        // While a search is running, reviews already found are counted as they stand; "searching"
        // appears only as long as there are none.
        text = model_->searching() && n == 0 ? tr2("Aranıyor…", "Searching…")
               : n == 0                      ? tr2("Eşleşen yorum yok", "No matching reviews")
               : n == 1                      ? tr2("1 yorum bulundu", "1 review found")
                                             : tr2("%1 yorum bulundu", "%1 reviews found").arg(n);
    }
    // Ahead of the comparison below: hitsText_ starts out empty, so a list without a query would
    // otherwise leave there with its label still visible.
    if (text.isEmpty()) hits_->hide();
    // An unchanged count is not announced again, for example when another filter also finds 3
    // reviews.
    if (text == hitsText_) return;
    hitsText_ = text;
    hits_->setText(text);
    hits_->setAccessibleName(text);
    // Shown by the announcement itself, so a screen reader hears it once.
    if (!text.isEmpty()) announce(hits_);
}

void ReviewList::focusSearch() {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
}

bool ReviewList::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends ShortcutOverride before it treats a key as a shortcut. Accepting it makes the key
    // come back as an ordinary press to this widget.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!key) return false;
    const auto* e = static_cast<QKeyEvent*>(event);
    if (watched == search_) {
        // Escape clears the query first; on an empty field it leaves for the list, and then goes back.
        if (Shortcuts::matches(Shortcut::clearReviewSearch, e) &&
            (!search_->text().isEmpty() || model_->rowCount() > 0)) {
            event->accept();
            // The same key passes here twice, first as the override and then as the press; acting
            // on both would clear the field and leave it with one stroke.
            if (event->type() == QEvent::KeyPress) {
                if (!search_->text().isEmpty())
                    search_->clear();
                else
                    list_->setFocus(Qt::OtherFocusReason);
            }
            return true;
        }
        // Moves on into the list, picking the first card only if none is current, so an earlier
        // place in the list is kept.
        if (event->type() == QEvent::KeyPress && e->key() == Qt::Key_Down && model_->rowCount() > 0) {
            list_->setFocus(Qt::TabFocusReason);
            if (!list_->currentIndex().isValid()) list_->setCurrentIndex(model_->index(0));
            return true;
        }
        return false;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress && isEnter(e)) {
        const QModelIndex current = list_->currentIndex();
        // Enter is taken even with no current card, so it does not travel on to the view or its
        // parents.
        if (!current.isValid()) return true;
        // In the inbox Enter opens the review's app; Ctrl+Enter answers there, as Enter does in an app's tab.
        const bool inbox = model_->namesApps();
        if (inbox && Shortcuts::matches(Shortcut::openReviewApp, e))
            emit appRequested(model_->app(current.row()).app.packageName,
                              std::string(model_->review(current.row()).id()));
        else if (Shortcuts::matches(inbox ? Shortcut::answerFromInbox : Shortcut::answerReview, e))
            reply(current.row());
        // Also reached when neither shortcut matches: the view does not get to handle any form of
        // Enter.
        return true;
    }
    return false;
}

void ReviewList::contextMenu(const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    if (!index.isValid()) return;
    // The copy action in the menu works on the current card, so the card under the mouse has to
    // become that first.
    list_->setCurrentIndex(index);
    const int row = index.row();
    QMenu menu(this);
    menu.addAction(ReviewModel::answerLabel(model_->review(row)), this, [this, row] { reply(row); })
        ->setShortcuts(
            Shortcuts::keys(model_->namesApps() ? Shortcut::answerFromInbox : Shortcut::answerReview));
    menu.addActions(list_->actions());
    if (model_->namesApps())
        menu.addAction(tr2("Uygulamanın yorumlarını aç", "Open the app's reviews"), this,
                       [this, row] {
                           emit appRequested(model_->app(row).app.packageName,
                                             std::string(model_->review(row).id()));
                       })
            ->setShortcuts(Shortcuts::keys(Shortcut::openReviewApp));
    // The position is relative to the viewport, as it is for indexAt() above, not to the list with
    // its frame.
    menu.exec(list_->viewport()->mapToGlobal(at));
}

ReplyDialog* ReviewList::reply(int row) {
    auto* dialog = new ReplyDialog(controller_, model_->app(row).app, model_->review(row), window());
    // Taken when the dialog opens, because once a first reply is out the review may look just like
    // one whose reply was edited.
    const bool editing = model_->review(row).reply().has_value();
    connect(dialog, &ReplyDialog::published, this, [this, editing] {
        emit messageRaised(editing ? tr2("Yanıt güncellendi.", "Reply updated.")
                                   : tr2("Cevap yayınlandı.", "Reply published."));
    });
    // Returns at once, so the caller gets the dialog while it is still on screen.
    dialog->open();
    return dialog;
}

void ReviewList::exportCsv() {
    // Nothing to export before the first snapshot.
    if (!metrics_) return;
    // What is on screen now, whatever a refresh hands over meanwhile: the pool points into that snapshot.
    auto shown = [metrics = metrics_, pool = model_->pool(), rows = model_->rows()] {
        return reviewsCsv(pool, rows);
    };
    // Outside the inbox the key also serves as the app in the file's name.
    const std::optional<std::string> app = key_ == ReviewViews::kInbox ? std::nullopt : std::optional(key_);
    // Off until the callback below runs, so a second export cannot start meanwhile. The callback
    // may come without a message, and then nothing is said.
    export_->setEnabled(false);
    saveCsv(this, controller_, qs(reviewsCsvFileName(app, QDate::currentDate())), std::move(shown),
            [this](std::optional<QString> message) {
                export_->setEnabled(true);
                if (message) emit messageRaised(*message);
            });
}

void ReviewList::showReview(const std::string& id) {
    // A review that is gone or hidden by the filter has no row, and the list stays as it is.
    if (model_->rowOf(id) < 0) return;
    list_->verticalScrollBar()->setValue(0);
    // Takes the same way as a refresh: the review goes to the top edge, current and selected.
    returnTo({.top = id, .offset = 0, .current = id, .selected = true});
}

// An empty id in the result means there is nothing to go back to, and returnTo() skips that part.
ReviewList::Place ReviewList::place() const {
    Place p;
    if (model_->rowCount() == 0) return p;
    const QModelIndex current = list_->currentIndex();
    if (current.isValid()) {
        p.current = model_->review(current.row()).id();
        // Kept apart from being current, since a card can have the focus without being selected.
        p.selected = list_->selectionModel()->isSelected(current);
    }
    // At the very top the newest reviews are what the reader looks at, new ones included.
    if (list_->verticalScrollBar()->value() == 0) return p;
    const QModelIndex top = list_->indexAt(QPoint(list_->viewport()->width() / 2, 0));
    if (top.isValid()) {
        p.top = model_->review(top.row()).id();
        // Zero or less for a card cut by the top edge: one that begins 40 pixels above it gives
        // -40.
        p.offset = list_->visualRect(top).top();
    }
    return p;
}

void ReviewList::stopReturning() {
    // Does nothing when no return is waiting, so callers need not check.
    QObject::disconnect(returnTo_);
    QObject::disconnect(userScrolled_);
}

void ReviewList::returnTo(const Place& p) {
    stopReturning();
    // The current card and the place in view are brought back separately; either may be missing
    // because the review was removed or filtered out.
    if (const int row = p.current.empty() ? -1 : model_->rowOf(p.current); row >= 0) {
        // Without scrolling to it: the place below decides what is in view.
        const bool autoScroll = list_->hasAutoScroll();
        list_->setAutoScroll(false);
        // With NoUpdate the card becomes current and the selection is left alone.
        list_->selectionModel()->setCurrentIndex(model_->index(row), p.selected
                                                                         ? QItemSelectionModel::ClearAndSelect
                                                                         : QItemSelectionModel::NoUpdate);
        list_->setAutoScroll(autoScroll);
    }
    const int row = p.top.empty() ? -1 : model_->rowOf(p.top);
    // No scrolling for a reader who was at the very top, or whose top review is no longer shown.
    if (row < 0) return;
    QScrollBar* bar = list_->verticalScrollBar();
    // The list lays its cards out in batches; the range grows with each.
    returnTo_ = connect(bar, &QScrollBar::rangeChanged, this,
                        [this, bar, anchor = QPersistentModelIndex(model_->index(row)), offset = p.offset] {
                            // The persistent index follows its review if rows move. Its rectangle
                            // is empty until the card is laid out, and then the next change of
                            // range is awaited.
                            const QRect r = list_->visualRect(anchor);
                            if (!r.isValid()) return;
                            // The card's top is relative to the view, so the present scroll value
                            // is added. At 500, with the card at 300 and an offset of -40, the
                            // target is 840, which puts the card's top back at -40.
                            const int target = bar->value() + r.top() - offset;
                            const bool complete =
                                list_->visualRect(model_->index(model_->rowCount() - 1)).isValid();
                            // The bar would cut a target beyond its maximum and stop short, so
                            // this waits for more batches. Once the last card is laid out the
                            // range grows no further, and the end of the list has to do.
                            if (target > bar->maximum() && !complete) return;
                            bar->setValue(target);
                            stopReturning();
                        });
    // Comes with the user's own scrolling but not with setValue(), so the scrolling done above
    // does not set it off.
    userScrolled_ = connect(bar, &QScrollBar::actionTriggered, this, &ReviewList::stopReturning);
}
