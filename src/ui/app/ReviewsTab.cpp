#include "ui/app/ReviewsTab.h"

#include "ui/app/ReplyDialog.h"
#include "ui/app/ReviewCard.h"
#include "ui/app/ReviewSummary.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/EmptyNote.h"
#include "ui/widgets/FilterChip.h"
#include "ui/widgets/FlowLayout.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Lays out this many reviews before the first picture, then the rest in steps while the list is shown.
constexpr int kBatch = 20;
} // namespace

ReviewsTab::ReviewsTab(DashboardController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    model_ = new ReviewModel(this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 20, 24, 0);
    column_->setSpacing(16);

    chipBox_ = new QWidget(this);
    chipBox_->setObjectName(QStringLiteral("reviewFilters"));
    auto* flow = new FlowLayout(8, 8, chipBox_);
    auto add = [this, flow](FilterChip* chip, auto choose) {
        chip->setObjectName(QStringLiteral("reviewFilter"));
        connect(chip, &FilterChip::clicked, this, choose);
        flow->addWidget(chip);
        chips_.push_back(chip);
    };
    add(new FilterChip(tr2("Tümü", "All"), std::nullopt, Theme::text, false, chipBox_),
        [this] { setStarFilter(std::nullopt); });
    for (int stars = 5; stars >= 1; --stars)
        add(new FilterChip(QStringLiteral("%1 ★").arg(stars), std::nullopt, Theme::amber, false, chipBox_),
            [this, stars] { setStarFilter(stars); });
    add(new FilterChip(tr2("Cevaplanmamış", "Unanswered"), std::nullopt, Theme::blue, false, chipBox_),
        [this] { setUnansweredOnly(!model_->filter().unansweredOnly); });
    column_->addWidget(chipBox_);

    body_ = new QStackedWidget(this);
    list_ = new QListView(body_);
    list_->setObjectName(QStringLiteral("reviewList"));
    list_->setAccessibleName(tr2("Yorumlar", "Reviews"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->verticalScrollBar()->setSingleStep(40);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(kBatch);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list_->setModel(model_);
    card_ = new ReviewCard(*model_, list_);
    list_->setItemDelegate(card_);
    connect(card_, &ReviewCard::replyRequested, this, [this](int row) { reply(row); });
    // Enter on a card answers it, when it has no answer yet.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
        if (!model_->review(index.row()).reply) reply(index.row());
    });
    // The current card's text, whole, for the clipboard.
    auto* copy = new QAction(tr2("Metni kopyala", "Copy text"), list_);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] {
        const QModelIndex current = list_->currentIndex();
        if (current.isValid()) QApplication::clipboard()->setText(qs(model_->review(current.row()).text));
    });
    list_->addAction(copy);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    body_->addWidget(list_);

    auto* empty =
        new EmptyNote(tr2("Yorum yok. Not: Play API yalnızca son 7 günde yazılan/düzenlenen yorumları "
                          "verir; panel her yenilemede bunları biriktirir.",
                          "No reviews. Note: the Play API only returns reviews written or edited in the last "
                          "7 days; Tallymere keeps them on every refresh."),
                      body_);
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
    column_->addWidget(body_, 1);
    showChips();
}

void ReviewsTab::showApp(const AppData& app, std::shared_ptr<const Metrics> metrics) {
    metrics_ = metrics;
    app_ = &app;
    auto* summary = new ReviewSummary(app, *metrics, this);
    summary->setObjectName(QStringLiteral("reviewSummary"));
    if (summary_) {
        column_->replaceWidget(summary_, summary);
        delete summary_;
    } else {
        column_->insertWidget(0, summary);
    }
    summary_ = summary;

    const Place before = place();
    const std::optional<std::vector<int>> changed = model_->showApp(std::move(metrics), app);
    if (!changed) {
        card_->forgetAll();
    } else if (!changed->empty()) {
        // A reply recorded changes its card's height: the list lays those cards out again.
        card_->forget(*changed);
        for (int row = 0; row < model_->rowCount(); ++row)
            if (std::binary_search(changed->begin(), changed->end(), model_->storedIndex(row)))
                emit card_->sizeHintChanged(model_->index(row));
    }
    // New reviews come in above, and answers make cards taller: the reader stays with the review they saw.
    if (!changed || !changed->empty()) returnTo(before);
    showChips();
    showList();
}

ReviewsTab::Place ReviewsTab::place() const {
    Place p;
    if (!app_) return p;
    const QModelIndex current = list_->currentIndex();
    if (current.isValid()) {
        p.current = model_->review(current.row()).id;
        p.selected = list_->selectionModel()->isSelected(current);
    }
    // At the very top the newest reviews are what the reader looks at, new ones included.
    if (list_->verticalScrollBar()->value() == 0) return p;
    const QModelIndex top = list_->indexAt(QPoint(list_->viewport()->width() / 2, 0));
    if (top.isValid()) {
        p.top = model_->review(top.row()).id;
        p.offset = list_->visualRect(top).top();
    }
    return p;
}

void ReviewsTab::stopReturning() {
    QObject::disconnect(returnTo_);
    QObject::disconnect(userScrolled_);
}

void ReviewsTab::returnTo(const Place& p) {
    stopReturning();
    if (const int row = p.current.empty() ? -1 : model_->rowOf(p.current); row >= 0) {
        // Without scrolling to it: the place below decides what is in view.
        const bool autoScroll = list_->hasAutoScroll();
        list_->setAutoScroll(false);
        list_->selectionModel()->setCurrentIndex(model_->index(row), p.selected
                                                                         ? QItemSelectionModel::ClearAndSelect
                                                                         : QItemSelectionModel::NoUpdate);
        list_->setAutoScroll(autoScroll);
    }
    const int row = p.top.empty() ? -1 : model_->rowOf(p.top);
    if (row < 0) return;
    QScrollBar* bar = list_->verticalScrollBar();
    // The list lays its cards out in batches; the range grows with each.
    returnTo_ = connect(bar, &QScrollBar::rangeChanged, this,
                        [this, bar, anchor = QPersistentModelIndex(model_->index(row)), offset = p.offset] {
                            const QRect r = list_->visualRect(anchor);
                            if (!r.isValid()) return;
                            const int target = bar->value() + r.top() - offset;
                            const bool complete =
                                list_->visualRect(model_->index(model_->rowCount() - 1)).isValid();
                            if (target > bar->maximum() && !complete) return;
                            bar->setValue(target);
                            stopReturning();
                        });
    userScrolled_ = connect(bar, &QScrollBar::actionTriggered, this, &ReviewsTab::stopReturning);
}

void ReviewsTab::showList() {
    const bool reading = metrics_ && metrics_->snapshot().partial;
    if (summary_) summary_->setVisible(!reading);
    chipBox_->setVisible(!reading);
    body_->setCurrentWidget(reading                  ? reading_
                            : model_->rowCount() > 0 ? static_cast<QWidget*>(list_)
                                                     : empty_);
}

void ReviewsTab::showChips() {
    const ReviewModel::Filter f = model_->filter();
    chips_[0]->setChecked(!f.stars);
    for (int stars = 5; stars >= 1; --stars)
        chips_[static_cast<std::size_t>(6 - stars)]->setChecked(f.stars == stars);
    chips_[6]->setChecked(f.unansweredOnly);
}

void ReviewsTab::setStarFilter(std::optional<int> stars) {
    ReviewModel::Filter f = model_->filter();
    f.stars = stars;
    model_->setFilter(f);
    showChips();
    showList();
}

void ReviewsTab::setUnansweredOnly(bool on) {
    ReviewModel::Filter f = model_->filter();
    f.unansweredOnly = on;
    model_->setFilter(f);
    showChips();
    showList();
}

ReplyDialog* ReviewsTab::reply(int row) {
    auto* dialog = new ReplyDialog(controller_, app_->app.packageName, model_->review(row), window());
    connect(dialog, &ReplyDialog::published, this,
            [this] { emit messageRaised(tr2("Cevap yayınlandı.", "Reply published.")); });
    dialog->open();
    return dialog;
}
