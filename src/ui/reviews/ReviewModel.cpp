/*
 * Turns a snapshot's apps, a filter and a query into list rows. A row is a reference into the
 * pool, and its text is made when a view asks for it. Selecting rows also sets the query words and
 * the searching flag, so both describe the latest selection. A new snapshot keeps the rows where
 * it can and announces single reviews, while a changed filter resets the model.
 */
#include "ui/reviews/ReviewModel.h"

#include "present/ReviewIndexes.h"
#include "present/format.h"
#include "ui/theme/Text.h"

#include <algorithm>

namespace {
// Compares apps and review ids in order, not contents: a review that gained a reply still counts
// as the same, which lets show() keep its rows.
bool sameReviews(const std::vector<const AppData*>& a, const std::vector<const AppData*>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i]->app.packageName != b[i]->app.packageName) return false;
        const SharedList<Review>& x = a[i]->reviews;
        const SharedList<Review>& y = b[i]->reviews;
        if (x.sameAs(y)) continue;
        if (x.size() != y.size()) return false;
        for (std::size_t r = 0; r < x.size(); ++r)
            if (x[r].id() != y[r].id()) return false;
    }
    return true;
}
} // namespace

ReviewModel::ReviewModel(const ReviewIndexes& indexes, bool namesApps, QObject* parent)
    : QAbstractListModel(parent), indexes_(indexes), namesApps_(namesApps) {}

std::vector<ReviewPool::Ref> ReviewModel::selected() {
    words_ = searchWords(filter_.query.toStdString());
    // Runs parallel to the pool's apps, with null where no index was found; it stays empty when
    // the query has no words.
    std::vector<std::shared_ptr<const ReviewIndex>> indexes;
    searching_ = false;
    if (!words_.empty()) {
        indexes.reserve(pool_.apps().size());
        for (const AppData* app : pool_.apps()) {
            indexes.push_back(indexes_.findOrPrevious(*app));
            // An app the filter leaves out can't hold up the search, so its missing index doesn't
            // count.
            const bool wanted = !filter_.app || *filter_.app == app->app.packageName;
            if (!indexes.back() && wanted && !app->reviews.isEmpty()) searching_ = true;
        }
    }
    return pool_.select(filter_, indexes);
}

void ReviewModel::select() {
    beginResetModel();
    shown_ = selected();
    endResetModel();
}

std::optional<std::vector<int>> ReviewModel::show(std::shared_ptr<const Metrics> metrics,
                                                  std::vector<const AppData*> apps) {
    // Has to be worked out before pool_ is replaced below. The first call has no metrics_ yet and
    // so always resets.
    const bool same = metrics_ && sameReviews(pool_.apps(), apps);
    std::vector<int> changed;
    if (same)
        for (std::size_t a = 0; a < apps.size(); ++a) {
            // Review counts are equal here, so the old offsets_ still fit, and walking in order
            // leaves `changed` ascending.
            const SharedList<Review>& before = pool_.apps()[a]->reviews;
            const SharedList<Review>& now = apps[a]->reviews;
            if (before.sameAs(now)) continue;
            for (std::size_t r = 0; r < now.size(); ++r)
                if (!(before[r] == now[r])) changed.push_back(static_cast<int>(offsets_[a] + r));
        }
    metrics_ = std::move(metrics);
    pool_ = ReviewPool(std::move(apps));
    offsets_.assign(pool_.apps().size(), 0);
    // With 3, 5 and 2 reviews the offsets are 0, 3 and 8, so review 1 of the second app has stored
    // index 4.
    for (std::size_t a = 1; a < offsets_.size(); ++a)
        offsets_[a] = offsets_[a - 1] + pool_.apps()[a - 1]->reviews.size();
    if (!same) {
        select();
        return std::nullopt;
    }
    // A changed review may have left the filter (an answered one under "unanswered only"): the rows change.
    if (replaceRows(selected())) return changed;
    // The binary search needs `changed` ascending. A changed review that the filter hides gets no
    // signal but is still returned.
    for (std::size_t row = 0; row < shown_.size(); ++row)
        if (std::binary_search(changed.begin(), changed.end(), storedIndex(static_cast<int>(row))))
            emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
    return changed;
}

void ReviewModel::setFilter(ReviewFilter filter) {
    if (filter == filter_) return;
    filter_ = std::move(filter);
    select();
}

void ReviewModel::refresh() {
    replaceRows(selected());
}

bool ReviewModel::replaceRows(std::vector<ReviewPool::Ref> next) {
    // A reset makes views drop their selection and current row, so equal rows must not cause one.
    if (next == shown_) return false;
    beginResetModel();
    shown_ = std::move(next);
    endResetModel();
    return true;
}

const Review& ReviewModel::review(int row) const {
    return pool_.review(shown_[static_cast<std::size_t>(row)]);
}

const AppData& ReviewModel::app(int row) const {
    return pool_.app(shown_[static_cast<std::size_t>(row)]);
}

int ReviewModel::storedIndex(int row) const {
    const ReviewPool::Ref ref = shown_[static_cast<std::size_t>(row)];
    return static_cast<int>(offsets_[ref.app] + ref.review);
}

int ReviewModel::rowOf(const std::string& id) const {
    for (int row = 0; row < rowCount(); ++row)
        if (review(row).id() == id) return row;
    return -1;
}

QString ReviewModel::spoken(const Review& r) {
    // One arg() call fills all four places in a single pass, so a "%2" inside a review's text
    // stays as written; chained calls would replace it.
    return QStringLiteral("%1, %2, %3, %4")
        .arg(qs(r.author()), tr2("%1 yıldız", "%1 stars").arg(r.stars()), fmtDateTime(r.time().toLocal()),
             shownText(r));
}

QString ReviewModel::shownText(const Review& r) {
    return r.text().empty() ? tr2("(yalnızca puan)", "(rating only)") : qs(r.text());
}

QString ReviewModel::replyText(const Review& r) {
    return tr2("Cevabın: %1", "Your reply: %1").arg(qs(*r.reply()));
}

QString ReviewModel::answerLabel(const Review& r) {
    return r.reply() ? tr2("Yanıtı düzenle", "Edit reply") : tr2("Cevapla", "Reply");
}

int ReviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant ReviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Review& r = review(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // In the inbox the app is part of what the card says.
        return namesApps_ ? qs(app(index.row()).app.title) + QStringLiteral(", ") + spoken(r) : spoken(r);
    case Qt::AccessibleDescriptionRole:
        return r.reply() ? replyText(r) : tr2("Cevaplanmamış", "Unanswered");
    default:
        return {};
    }
}
