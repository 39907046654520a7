#pragma once

#include "notify/UpdateInfo.h"
#include "present/Metrics.h"
#include "store/SavedWindow.h"
#include "ui/shell/SidebarModel.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QAbstractButton;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QVBoxLayout;

// The fixed left column: logo, overview, search and the apps grouped by state, with the update banner.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;

    explicit Sidebar(QWidget* parent = nullptr);
    // `openId` is the open app, only when the snapshot holds it; `inboxOpen` when the reviews of every app
    // are shown.
    void showApps(std::shared_ptr<const Metrics> metrics, std::optional<std::string> openId, bool inboxOpen,
                  const std::optional<UpdateInfo>& update);

    void toggle(AppStatus status);
    // The groups shown with their header only, as when the sidebar was last left.
    void setCollapsed(std::set<AppStatus> collapsed);
    // Puts the keyboard in the search field with its text selected, to type over.
    void focusSearch();

signals:
    void open(std::optional<std::string> packageName);
    void openInbox();
    // The menu of an app of the list; `at` is global.
    void menuRequested(const std::string& packageName, const QPoint& at);
    void collapsedChanged(const std::set<AppStatus>& collapsed);

private:
    void rebuildList();
    void clicked(int row);

    SidebarModel model_;
    std::shared_ptr<const Metrics> metrics_;
    std::optional<std::string> openId_;
    bool inboxOpen_ = false;
    std::optional<UpdateInfo> update_;
    std::set<AppStatus> collapsed_ = SavedWindow{}.collapsed;

    QAbstractButton* overview_;
    QAbstractButton* inbox_;
    QLineEdit* search_;
    QAction* clear_;
    QListView* list_;
    QLabel* noMatches_;
    QWidget* banner_ = nullptr;
    QVBoxLayout* column_;
};
