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

    const int place = list_->verticalScrollBar()->value();
    const std::optional<std::vector<int>> changed = model_->showApp(std::move(metrics), app);
    if (!changed) {
        card_->forgetAll();
    } else if (!changed->empty()) {
        // A reply recorded changes its card's height: the list lays itself out again and returns to where
        // the reader was once the batches reach that far.
        card_->forget(*changed);
        for (int row = 0; row < model_->rowCount(); ++row)
            if (std::binary_search(changed->begin(), changed->end(), model_->storedIndex(row)))
                emit card_->sizeHintChanged(model_->index(row));
        QObject::disconnect(returnTo_);
        returnTo_ =
            connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this, place](int, int max) {
                if (max < place) return;
                list_->verticalScrollBar()->setValue(place);
                QObject::disconnect(returnTo_);
            });
    }
    showChips();
    showList();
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
