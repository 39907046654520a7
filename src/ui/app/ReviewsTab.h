#pragma once

#include "present/Metrics.h"
#include "ui/app/ReviewModel.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DashboardController;
class FilterChip;
class QListView;
class QStackedWidget;
class QVBoxLayout;
class ReplyDialog;
class ReviewCard;

// Every stored review of the app with its star summary, filters by stars and by answer, and the reply
// action. The filters last as long as the tab, which lives as long as the app's page.
class ReviewsTab : public QWidget {
    Q_OBJECT
public:
    explicit ReviewsTab(DashboardController& controller, QWidget* parent = nullptr);

    // Shows the app's reviews of a new snapshot or period, under the filters chosen so far.
    void showApp(const AppData& app, std::shared_ptr<const Metrics> metrics);
    void setStarFilter(std::optional<int> stars);
    void setUnansweredOnly(bool on);
    const ReviewModel& model() const { return *model_; }
    QListView* list() const { return list_; }

    // Opens the reply dialog for the review on that row of the list.
    ReplyDialog* reply(int row);

signals:
    void messageRaised(const QString& text);

private:
    // Where the reader is, by review: the one at the top of the list with its offset, and the current one.
    struct Place {
        std::string top;
        int offset = 0;
        std::string current;
        bool selected = false;
    };
    Place place() const;
    // Back to that place once the list has laid out that far, unless the reader scrolls first.
    void returnTo(const Place& place);
    void stopReturning();
    void showChips();
    void showList();

    DashboardController& controller_;
    std::shared_ptr<const Metrics> metrics_;
    const AppData* app_ = nullptr;
    QVBoxLayout* column_;
    QWidget* summary_ = nullptr;
    QWidget* chipBox_;
    std::vector<FilterChip*> chips_;
    QStackedWidget* body_;
    QListView* list_;
    QWidget* empty_;
    QWidget* reading_;
    ReviewModel* model_;
    ReviewCard* card_;
    QMetaObject::Connection returnTo_;
    QMetaObject::Connection userScrolled_;
};
