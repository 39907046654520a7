#pragma once

#include "present/Metrics.h"
#include "present/Range.h"
#include "store/WindowMemory.h"
#include "ui/reviews/ReviewViews.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class AppPage;
class DashboardController;
class FootMessage;
class MessageBanner;
class OverviewPage;
class QStackedLayout;
class ReviewInbox;
class QVBoxLayout;
class SettingsPage;
class ShortcutsSheet;
class Sidebar;
class TopBar;

// The frame of the signed-in dashboard: sidebar, top bar and the page of the overview or of one app.
class Shell : public QWidget {
    Q_OBJECT
public:
    // `views` holds the review lists' filters and search indexes for longer than the shell, `memory` the
    // period, the overview's view and the collapsed groups; without them the shell keeps its own.
    explicit Shell(DashboardController& controller, QWidget* parent = nullptr, ReviewViews* views = nullptr,
                   WindowMemory* memory = nullptr);

    // Makes the app with that id the open one; none returns to the overview.
    void open(std::optional<std::string> packageName);
    // Shows every app's reviews in one list.
    void openInbox();
    // Opens the app on its reviews tab, at that review when one is given and the tab's filters show it.
    void openReviews(const std::string& packageName, const std::string& reviewId = {});
    bool inboxOpen() const { return inboxOpen_; }
    void setPeriod(Range period);
    const std::optional<std::string>& openApp() const { return openApp_; }
    // A brief notice at the foot of the window.
    void showMessage(const QString& text);
    // The dashboard's message, or empty when none is shown.
    QString bannerText() const;
    // Pushes the settings page over the shell until it is closed.
    void openSettings();
    void closeSettings();
    // Opens the sheet of keyboard shortcuts over the window, or brings forward the one open.
    ShortcutsSheet* showShortcuts();
    // Saves the figures on screen as CSV where the user chooses: all apps, or the open app by day.
    void exportCsv();

private:
    void showState();
    void showOverview();
    void showPage(QWidget* page);

    DashboardController& controller_;
    std::optional<std::string> openApp_;
    bool inboxOpen_ = false;
    std::unique_ptr<ReviewViews> ownViews_;
    ReviewViews& reviewViews_;
    std::unique_ptr<WindowMemory> ownMemory_;
    WindowMemory& memory_;
    Range period_ = Range::d28;

    MessageBanner* banner_;
    QStackedLayout* stack_;
    QWidget* firstFetch_;
    QWidget* frame_;
    Sidebar* sidebar_;
    TopBar* topBar_;
    QVBoxLayout* pageBox_;
    QWidget* page_ = nullptr;
    OverviewPage* overview_ = nullptr;
    std::shared_ptr<const Metrics> metrics_;
    SettingsPage* settings_ = nullptr;
    // Where the keyboard was before the settings page took it.
    QPointer<QWidget> focusBeforeSettings_;
    QPointer<ShortcutsSheet> shortcuts_;
    FootMessage* message_;
    AppPage* appPage_ = nullptr;
    ReviewInbox* inbox_ = nullptr;
};
