#pragma once

#include "present/Metrics.h"

#include <QAbstractListModel>
#include <memory>
#include <optional>
#include <vector>

// The reviews of one app that pass the tab's filters, in stored order (newest first).
class ReviewModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Filter {
        std::optional<int> stars; // none: every star count
        bool unansweredOnly = false;
        friend bool operator==(const Filter&, const Filter&) = default;
    };

    using QAbstractListModel::QAbstractListModel;

    // Shows the app's reviews of a new snapshot under the same filter. When the stored reviews are the same
    // ones as before (a reply recorded, say), the rows stay and only the changed ones are announced, so the
    // list keeps its place; gives their positions in the app's list then, and none when the rows were reset.
    std::optional<std::vector<int>> showApp(std::shared_ptr<const Metrics> metrics, const AppData& app);
    void setFilter(Filter filter);
    const Filter& filter() const { return filter_; }

    const Review& review(int row) const;
    // The review's position in the app's whole list, which outlives filter changes.
    int storedIndex(int row) const { return shown_[static_cast<std::size_t>(row)]; }
    std::size_t storedCount() const { return app_ ? app_->reviews.size() : 0; }
    // The row that shows the review with this id, or -1.
    int rowOf(const std::string& id) const;

    // What a screen reader says of a review: author, stars, date and text.
    static QString spoken(const Review& r);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<int> select() const;

    std::shared_ptr<const Metrics> metrics_; // keeps the snapshot `app_` points into alive
    const AppData* app_ = nullptr;
    Filter filter_;
    std::vector<int> shown_;
};
