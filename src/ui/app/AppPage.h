#pragma once

#include "present/Metrics.h"

#include <QWidget>
#include <array>
#include <memory>
#include <string>

class DashboardController;
class QTabWidget;
class QVBoxLayout;
class ReviewsTab;
class ReviewViews;

// One app in detail: its status strip over the revenue, installs, stability and reviews tabs. A page
// belongs to one app; new figures for it keep the chosen tab and the review filters.
class AppPage : public QWidget {
    Q_OBJECT
public:
    enum Tab { revenue, installs, stability, reviews };

    AppPage(DashboardController& controller, ReviewViews& views, std::string packageName,
            QWidget* parent = nullptr);
    const std::string& packageName() const { return packageName_; }

    // `app` is the page's app in `metrics`' snapshot.
    void showApp(const AppData& app, std::shared_ptr<const Metrics> metrics);
    QTabWidget* tabs() const { return tabs_; }
    // Null until the reviews tab was first shown.
    ReviewsTab* reviewsTab() const { return reviews_; }

signals:
    void messageRaised(const QString& text);

private:
    // Builds the tab's content when it is shown and its figures are older than the page's.
    void fill(int tab);

    DashboardController& controller_;
    ReviewViews& views_;
    std::string packageName_;
    std::shared_ptr<const Metrics> metrics_;
    const AppData* app_ = nullptr;
    QVBoxLayout* column_;
    QVBoxLayout* stripBox_;
    QWidget* strip_ = nullptr;
    QTabWidget* tabs_;
    std::array<QWidget*, 4> content_{};
    std::array<bool, 4> current_{};
    ReviewsTab* reviews_ = nullptr;
};
