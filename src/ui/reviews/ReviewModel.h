#pragma once

#include "present/Metrics.h"
#include "present/ReviewPool.h"

#include <QAbstractListModel>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ReviewIndexes;

// The reviews of one app (its reviews tab) or of every app (the inbox) that pass the list's filter and
// search, in its order.
class ReviewModel : public QAbstractListModel {
    Q_OBJECT
public:
    // `namesApps`: the list holds the reviews of many apps, and each card says whose it is.
    ReviewModel(const ReviewIndexes& indexes, bool namesApps, QObject* parent = nullptr);
    bool namesApps() const { return namesApps_; }

    // Shows these apps of a new snapshot under the same filter. When they hold the same reviews as before
    // (a reply recorded, say), the rows stay and only the changed ones are announced, so the list keeps its
    // place; gives their stored indexes then, and none when the rows were reset.
    std::optional<std::vector<int>> show(std::shared_ptr<const Metrics> metrics,
                                         std::vector<const AppData*> apps);
    void setFilter(ReviewFilter filter);
    const ReviewFilter& filter() const { return filter_; }
    // Selects again with the search indexes that have arrived meanwhile.
    void refresh();
    // A query is typed but some app's index is still being built.
    bool searching() const { return searching_; }
    // The query's words, for highlighting.
    const std::vector<std::string>& words() const { return words_; }
    const ReviewPool& pool() const { return pool_; }
    const std::vector<ReviewPool::Ref>& rows() const { return shown_; }

    const Review& review(int row) const;
    const AppData& app(int row) const;
    // The review's position among every review of the apps, which outlives filter changes.
    int storedIndex(int row) const;
    std::size_t storedCount() const { return pool_.size(); }
    // The row that shows the review with this id, or -1.
    int rowOf(const std::string& id) const;

    // What a screen reader says of a review: author, stars, date and text.
    static QString spoken(const Review& r);
    // The review's text as shown, "(rating only)" when it has none.
    static QString shownText(const Review& r);
    // "Your reply: …" of an answered review.
    static QString replyText(const Review& r);
    // What answering it is called: "Reply", or "Edit reply" once it has a reply.
    static QString answerLabel(const Review& r);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void select();
    std::vector<ReviewPool::Ref> selected();
    // Shows these rows, when they differ from those shown; whether they did.
    bool replaceRows(std::vector<ReviewPool::Ref> next);

    const ReviewIndexes& indexes_;
    bool namesApps_;
    std::shared_ptr<const Metrics> metrics_; // keeps the snapshot the apps point into alive
    ReviewPool pool_;
    std::vector<std::size_t> offsets_; // per app, the stored index of its first review
    ReviewFilter filter_;
    std::vector<std::string> words_;
    bool searching_ = false;
    std::vector<ReviewPool::Ref> shown_;
};
