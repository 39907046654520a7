#pragma once

#include "present/Metrics.h"
#include "present/ReviewPool.h"
#include "ui/reviews/StarChips.h"

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class DashboardController;
class QComboBox;
class QDateEdit;
class ReviewList;
class ReviewViews;
class SegmentedControl;

// Every app's reviews in one list, Play and App Store together, newest and unanswered first by default,
// with filters by stars, answer, app, store, language, country, version and date, and a choice of order.
class ReviewInbox : public QWidget {
    Q_OBJECT
public:
    ReviewInbox(DashboardController& controller, ReviewViews& views, QWidget* parent = nullptr);

    void showMetrics(std::shared_ptr<const Metrics> metrics);
    ReviewList* reviews() const { return list_; }
    // The filter a new inbox starts with: unanswered reviews, newest first.
    static ReviewFilter defaults();

signals:
    void openApp(const std::string& packageName, const std::string& reviewId);
    void messageRaised(const QString& text);

private:
    void fillApps();
    // The choices that come from the reviews, made anew for each snapshot when first used, with the current
    // choice kept.
    void fillChoices();
    void showChoices();
    void choose(ReviewFilter filter);
    ReviewFilter chosen() const;

    std::optional<StarChips> stars_;
    SegmentedControl* answered_;
    QComboBox* app_;
    QComboBox* store_;
    QComboBox* language_;
    QComboBox* country_;
    QComboBox* version_;
    QComboBox* period_;
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* sort_;
    ReviewList* list_;
    bool filling_ = false;
    bool choicesMade_ = false;
};
