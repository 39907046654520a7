#pragma once

#include "present/Metrics.h"
#include "ui/reviews/StarChips.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DashboardController;
class FilterChip;
class QListView;
class QVBoxLayout;
class ReplyDialog;
class ReviewList;
class ReviewModel;
class ReviewViews;

// Every stored review of the app with its star summary, filters by stars and by answer, the search, and the
// reply action. The filters and the query are kept per app for as long as the dashboard is shown.
class ReviewsTab : public QWidget {
    Q_OBJECT
public:
    ReviewsTab(DashboardController& controller, ReviewViews& views, const std::string& packageName,
               QWidget* parent = nullptr);

    // Shows the app's reviews of a new snapshot or period, under the filters chosen so far.
    void showApp(const AppData& app, std::shared_ptr<const Metrics> metrics);
    void setStarFilter(std::optional<int> stars);
    void setUnansweredOnly(bool on);
    const ReviewModel& model() const;
    QListView* list() const;
    ReviewList* reviews() const { return list_; }

    // Opens the reply dialog for the review on that row of the list.
    ReplyDialog* reply(int row);

signals:
    void messageRaised(const QString& text);

private:
    void showChips();
    void showParts();

    std::shared_ptr<const Metrics> metrics_;
    QVBoxLayout* column_;
    QWidget* summary_ = nullptr;
    QWidget* chipBox_;
    std::optional<StarChips> stars_;
    FilterChip* unanswered_;
    ReviewList* list_;
};
