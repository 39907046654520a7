#pragma once

#include "present/Metrics.h"
#include "present/ReviewPool.h"

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class DashboardController;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class ReplyDialog;
class ReviewCard;
class ReviewModel;
class ReviewViews;

// A searchable list of review cards with their reply and edit actions and the export of what it shows; the
// reviews tab and the inbox put their own filters above it. It keeps the reader's place when new figures
// arrive, and its filter and query in `views` under `key` for the next time the list is made.
class ReviewList : public QWidget {
    Q_OBJECT
public:
    // `namesApps`: the inbox, whose cards say whose review they show and whose Enter opens that app.
    ReviewList(DashboardController& controller, ReviewViews& views, std::string key, bool namesApps,
               const ReviewFilter& defaults, QWidget* parent = nullptr);

    // Shows these apps' reviews of a new snapshot under the same filter.
    void show(std::shared_ptr<const Metrics> metrics, std::vector<const AppData*> apps);
    const ReviewFilter& filter() const;
    // A new filter from the filters above; the query stays the one typed.
    void setFilter(ReviewFilter filter);
    // What the list shows when no review passes the filters above and nothing is searched.
    void setEmptyText(const QString& text);

    const ReviewModel& model() const { return *model_; }
    QListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    QLabel* hits() const { return hits_; }
    // Puts the keyboard in the search field with its text selected.
    void focusSearch();
    // Opens the reply dialog, or the edit dialog of a reply, for the review on that row.
    ReplyDialog* reply(int row);
    // Saves the reviews shown, in their order, as CSV where the user chooses.
    void exportCsv();
    // Makes the review with this id the current one, at the top of the list, when the filters show it.
    void showReview(const std::string& id);

signals:
    void filterChanged(const ReviewFilter& filter);
    void messageRaised(const QString& text);
    // The reviews of the review's app, from the inbox.
    void appRequested(const std::string& packageName, const std::string& reviewId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    void changed();
    void showBody();
    void showHits();
    void contextMenu(const QPoint& at);

    DashboardController& controller_;
    ReviewViews& views_;
    std::string key_;
    std::shared_ptr<const Metrics> metrics_;
    ReviewModel* model_;
    ReviewCard* card_;
    QLineEdit* search_;
    QLabel* hits_;
    QToolButton* export_;
    QStackedWidget* body_;
    QListView* list_;
    QLabel* empty_;
    QString emptyText_;
    QWidget* reading_;
    QString hitsText_;
    QMetaObject::Connection returnTo_;
    QMetaObject::Connection userScrolled_;
};
