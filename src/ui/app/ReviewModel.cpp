#include "ui/app/ReviewModel.h"

#include "present/format.h"
#include "ui/theme/Text.h"

namespace {
bool sameReviews(const SharedList<Review>& a, const SharedList<Review>& b) {
    if (a.sameAs(b)) return true;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id) return false;
    return true;
}
} // namespace

std::vector<int> ReviewModel::select() const {
    std::vector<int> out;
    if (!app_) return out;
    const auto& all = app_->reviews.items();
    out.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Review& r = all[i];
        if (filter_.stars && r.stars != *filter_.stars) continue;
        if (filter_.unansweredOnly && r.reply) continue;
        out.push_back(static_cast<int>(i));
    }
    return out;
}

std::optional<std::vector<int>> ReviewModel::showApp(std::shared_ptr<const Metrics> metrics,
                                                     const AppData& app) {
    const AppData* before = app_;
    if (before && before->app.packageName == app.app.packageName &&
        sameReviews(before->reviews, app.reviews)) {
        std::vector<int> changed;
        if (!before->reviews.sameAs(app.reviews))
            for (std::size_t i = 0; i < app.reviews.size(); ++i)
                if (!(before->reviews[i] == app.reviews[i])) changed.push_back(static_cast<int>(i));
        metrics_ = std::move(metrics);
        app_ = &app;
        std::vector<int> next = select();
        if (next == shown_) {
            for (std::size_t row = 0; row < shown_.size(); ++row)
                if (std::binary_search(changed.begin(), changed.end(), shown_[row]))
                    emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
            return changed;
        }
        // A changed review left the filter (an answered one under "unanswered only"): the rows change.
        beginResetModel();
        shown_ = std::move(next);
        endResetModel();
        return changed;
    }
    beginResetModel();
    metrics_ = std::move(metrics);
    app_ = &app;
    shown_ = select();
    endResetModel();
    return std::nullopt;
}

void ReviewModel::setFilter(Filter filter) {
    if (filter == filter_) return;
    beginResetModel();
    filter_ = filter;
    shown_ = select();
    endResetModel();
}

const Review& ReviewModel::review(int row) const {
    return app_->reviews[static_cast<std::size_t>(storedIndex(row))];
}

int ReviewModel::rowOf(const std::string& id) const {
    for (int row = 0; row < rowCount(); ++row)
        if (review(row).id == id) return row;
    return -1;
}

QString ReviewModel::spoken(const Review& r) {
    const QString text = r.text.empty() ? tr2("(yalnızca puan)", "(rating only)") : qs(r.text);
    return QStringLiteral("%1, %2, %3, %4")
        .arg(qs(r.author), tr2("%1 yıldız", "%1 stars").arg(r.stars), fmtDateTime(r.time.toLocal()), text);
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
        return spoken(r);
    case Qt::AccessibleDescriptionRole:
        return r.reply ? tr2("Cevabın: %1", "Your reply: %1").arg(qs(*r.reply))
                       : tr2("Cevaplanmamış", "Unanswered");
    default:
        return {};
    }
}
