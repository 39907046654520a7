#include "ui/app/ReviewsTab.h"

#include "ui/app/ReviewSummary.h"
#include "ui/reviews/ReviewList.h"
#include "ui/reviews/ReviewModel.h"
#include "ui/reviews/StarChips.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/FilterChip.h"
#include "ui/widgets/FlowLayout.h"

#include <QVBoxLayout>

ReviewsTab::ReviewsTab(DashboardController& controller, ReviewViews& views, const std::string& packageName,
                       QWidget* parent)
    : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 20, 24, 0);
    column_->setSpacing(16);

    chipBox_ = new QWidget(this);
    chipBox_->setObjectName(QStringLiteral("reviewFilters"));
    auto* flow = new FlowLayout(8, 8, chipBox_);
    const QString chipName = QStringLiteral("reviewFilter");
    stars_.emplace(*flow, chipBox_, chipName, [this](std::optional<int> stars) { setStarFilter(stars); });
    unanswered_ =
        new FilterChip(tr2("Cevaplanmamış", "Unanswered"), std::nullopt, Theme::blue, false, chipBox_);
    unanswered_->setObjectName(chipName);
    connect(unanswered_, &FilterChip::clicked, this,
            [this] { setUnansweredOnly(model().filter().answered != Answered::unanswered); });
    flow->addWidget(unanswered_);
    column_->addWidget(chipBox_);

    list_ = new ReviewList(controller, views, packageName, false, ReviewFilter{}, this);
    list_->setEmptyText(
        tr2("Yorum yok. Not: Play API yalnızca son 7 günde yazılan/düzenlenen yorumları verir; panel her "
            "yenilemede bunları biriktirir.",
            "No reviews. Note: the Play API only returns reviews written or edited in the last 7 days; "
            "Tallymere keeps them on every refresh."));
    connect(list_, &ReviewList::messageRaised, this, &ReviewsTab::messageRaised);
    connect(list_, &ReviewList::filterChanged, this, &ReviewsTab::showChips);
    column_->addWidget(list_, 1);
    showChips();
}

const ReviewModel& ReviewsTab::model() const {
    return list_->model();
}

QListView* ReviewsTab::list() const {
    return list_->list();
}

void ReviewsTab::showApp(const AppData& app, std::shared_ptr<const Metrics> metrics) {
    metrics_ = metrics;
    auto* summary = new ReviewSummary(app, *metrics, this);
    summary->setObjectName(QStringLiteral("reviewSummary"));
    if (summary_) {
        column_->replaceWidget(summary_, summary);
        delete summary_;
    } else {
        column_->insertWidget(0, summary);
    }
    summary_ = summary;
    list_->show(std::move(metrics), {&app});
    showParts();
}

void ReviewsTab::showParts() {
    // While the reviews are still being read there is nothing to sum up or filter.
    const bool reading = metrics_ && metrics_->snapshot().partial;
    if (summary_) summary_->setVisible(!reading);
    chipBox_->setVisible(!reading);
}

void ReviewsTab::showChips() {
    const ReviewFilter& f = model().filter();
    stars_->show(f.stars);
    unanswered_->setChecked(f.answered == Answered::unanswered);
}

void ReviewsTab::setStarFilter(std::optional<int> stars) {
    ReviewFilter f = model().filter();
    f.stars = stars;
    list_->setFilter(f);
    showChips();
}

void ReviewsTab::setUnansweredOnly(bool on) {
    ReviewFilter f = model().filter();
    f.answered = on ? Answered::unanswered : Answered::all;
    list_->setFilter(f);
    showChips();
}

ReplyDialog* ReviewsTab::reply(int row) {
    return list_->reply(row);
}
