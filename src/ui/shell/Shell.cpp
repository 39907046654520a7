/*
 * Lays out the dashboard and keeps it in step with the controller's state. User actions change a
 * few members, such as the open app, the inbox flag and the period, and then call showState(),
 * which also runs on each state change. It computes new metrics and hands them to the sidebar and
 * to the page that fits, building that page through showPage() only when another kind of page, or
 * another app's, is up. Settings lie over all this as a separate page of the stack.
 */
#include "ui/shell/Shell.h"

#include "present/CsvExport.h"
#include "present/format.h"
#include "state/DashboardController.h"
#include "ui/app/AppPage.h"
#include "ui/app/ReviewsTab.h"
#include "ui/overview/AppTable.h"
#include "ui/overview/OverviewPage.h"
#include "ui/reviews/ReviewInbox.h"
#include "ui/reviews/ReviewList.h"
#include "ui/settings/SettingsPage.h"
#include "ui/shell/MessageBanner.h"
#include "ui/shell/ShortcutsSheet.h"
#include "ui/shell/Sidebar.h"
#include "ui/shell/TopBar.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppMenu.h"
#include "ui/widgets/CsvSave.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/FootMessage.h"
#include "ui/widgets/Spinner.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QListView>
#include <QShortcut>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The stretches above and below keep the spinner and its text in the middle at any height.
QWidget* firstFetchPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(new Spinner(36, page), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* text = textLabel(tr2("Veriler ilk kez çekiliyor…", "Fetching your data for the first time…"), 15,
                           Theme::grey, QFont::Normal, page);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch();
    return page;
}

} // namespace

// Views and memory given by the caller are shared and outlast this shell; without them it makes
// its own, which end with it.
Shell::Shell(DashboardController& controller, QWidget* parent, ReviewViews* views, WindowMemory* memory)
    : QWidget(parent), controller_(controller), ownViews_(views ? nullptr : std::make_unique<ReviewViews>()),
      reviewViews_(views ? *views : *ownViews_),
      ownMemory_(memory ? nullptr : std::make_unique<WindowMemory>()),
      memory_(memory ? *memory : *ownMemory_) {
    // A saved number of days that matches no range leaves period_ at its initial value.
    for (Range r : Range::all())
        if (r.days() == memory_.saved().periodDays) period_ = r;
    setObjectName(QStringLiteral("shell"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Over every page, the settings page included: a failure nobody sees is one reported as nothing.
    banner_ = new MessageBanner(this);
    connect(banner_, &MessageBanner::dismissed, &controller_, &DashboardController::dismissMessage);
    outer->addWidget(banner_);
    stack_ = new QStackedLayout;
    outer->addLayout(stack_, 1);
    firstFetch_ = firstFetchPage(this);
    stack_->addWidget(firstFetch_);

    frame_ = new QWidget(this);
    frame_->setObjectName(QStringLiteral("frame"));
    auto* row = new QHBoxLayout(frame_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new Sidebar(frame_);
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    connect(sidebar_, &Sidebar::open, this, &Shell::open);
    connect(sidebar_, &Sidebar::openInbox, this, &Shell::openInbox);
    sidebar_->setCollapsed(memory_.saved().collapsed);
    // Connected after the saved groups are applied, so restoring them cannot write back to the
    // memory.
    connect(sidebar_, &Sidebar::collapsedChanged, this,
            [this](const std::set<AppStatus>& collapsed) { memory_.keepCollapsed(collapsed); });
    row->addWidget(sidebar_);
    row->addWidget(divider(true, frame_));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    topBar_ = new TopBar(frame_);
    topBar_->setObjectName(QStringLiteral("topBar"));
    connect(topBar_, &TopBar::periodChosen, this, &Shell::setPeriod);
    connect(topBar_, &TopBar::refreshRequested, &controller_, &DashboardController::requestRefresh);
    connect(topBar_, &TopBar::exportRequested, this, &Shell::exportCsv);
    connect(topBar_, &TopBar::settingsRequested, this, &Shell::openSettings);
    column->addWidget(topBar_);
    column->addWidget(divider(false, frame_));
    pageBox_ = new QVBoxLayout;
    pageBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(pageBox_, 1);
    row->addLayout(column, 1);
    stack_->addWidget(frame_);
    message_ = new FootMessage(this);
    // The first frame shows the overview: built, and the figures' formatters made, while they are read.
    showOverview();
    prepareFormatters();

    // Escape and Back close the settings page, or leave an app's page for the overview.
    connect(Shortcuts::bind(Shortcut::back, this), &QShortcut::activated, this, [this] {
        // One press goes back one level: with settings open over an app's page, the first press
        // closes settings and the second gives the overview.
        if (settings_)
            closeSettings();
        else if (openApp_ || inboxOpen_)
            open(std::nullopt);
    });
    connect(Shortcuts::bind(Shortcut::searchApps, this), &QShortcut::activated, this, [this] {
        // The search field sits in frame_, which is hidden while the settings page is the current
        // one.
        closeSettings();
        sidebar_->focusSearch();
    });
    connect(Shortcuts::bind(Shortcut::quit, this), &QShortcut::activated, this,
            [this] { window()->close(); });
    connect(Shortcuts::bind(Shortcut::shortcuts, this), &QShortcut::activated, this, &Shell::showShortcuts);
    connect(topBar_, &TopBar::shortcutsRequested, this, &Shell::showShortcuts);
    connect(sidebar_, &Sidebar::menuRequested, this, [this](const std::string& id, const QPoint& at) {
        // There are no metrics before the first snapshot, and so nothing to build a menu from.
        if (metrics_) AppMenu::showFor(*metrics_, id, controller_.endpoints(), sidebar_, at);
    });

    connect(&controller_, &DashboardController::stateChanged, this, &Shell::showState);
    // The signal only tells of later changes; a snapshot the controller already holds has to be
    // shown here.
    showState();
}

// Records what should be open and leaves the page change to showState(). App and inbox exclude
// each other, so this and openInbox() each clear the other's member. An open settings page stays
// in front until closeSettings().
void Shell::open(std::optional<std::string> packageName) {
    openApp_ = std::move(packageName);
    inboxOpen_ = false;
    showState();
}

void Shell::openInbox() {
    openApp_.reset();
    inboxOpen_ = true;
    showState();
}

void Shell::openReviews(const std::string& packageName, const std::string& reviewId) {
    open(packageName);
    // For an app the figures do not hold, open() ends on the overview, and there is no tab to turn
    // to.
    if (!appPage_) return;
    appPage_->tabs()->setCurrentIndex(AppPage::reviews);
    if (ReviewsTab* tab = appPage_->reviewsTab()) {
        tab->list()->setFocus(Qt::OtherFocusReason);
        if (!reviewId.empty()) tab->reviews()->showReview(reviewId);
    }
}

void Shell::setPeriod(Range period) {
    period_ = period;
    // Kept as a number of days, which the constructor matches back to a range.
    memory_.keepPeriodDays(period.days());
    showState();
}

void Shell::showMessage(const QString& text) {
    message_->showText(text);
}

QString Shell::bannerText() const {
    return banner_->text();
}

void Shell::openSettings() {
    if (settings_) return;
    // Noted before the page is built, so that closeSettings() can return the keyboard to where the
    // user was.
    focusBeforeSettings_ = focusWidget();
    settings_ = new SettingsPage(controller_, this);
    settings_->setObjectName(QStringLiteral("settingsPage"));
    connect(settings_, &SettingsPage::closeRequested, this, &Shell::closeSettings);
    connect(settings_, &SettingsPage::messageRaised, this, &Shell::showMessage);
    stack_->addWidget(settings_);
    stack_->setCurrentWidget(settings_);
    // The page is a newer child of the shell and would otherwise cover the foot message, where its
    // own failures are shown.
    message_->raise();
}

void Shell::closeSettings() {
    // Without a settings page this does nothing, so callers need not ask first.
    if (!settings_) return;
    // Later, not now: the page's own button may have asked for this.
    stack_->removeWidget(settings_);
    // Leaving the layout does not hide the page, which remains a child of the shell until it is
    // deleted.
    settings_->hide();
    settings_->deleteLater();
    // Cleared before showState(), which picks settings or the frame by this pointer. Focus comes
    // last, once the frame is visible again.
    settings_ = nullptr;
    showState();
    if (focusBeforeSettings_) focusBeforeSettings_->setFocus();
}

ShortcutsSheet* Shell::showShortcuts() {
    if (shortcuts_) {
        shortcuts_->raise();
        shortcuts_->activateWindow();
        return shortcuts_;
    }
    shortcuts_ = new ShortcutsSheet(window());
    shortcuts_->setObjectName(QStringLiteral("shortcutsSheet"));
    shortcuts_->setAttribute(Qt::WA_DeleteOnClose);
    shortcuts_->open();
    return shortcuts_;
}

void Shell::exportCsv() {
    if (!metrics_) return;
    // The inbox's figures are its reviews.
    if (inbox_) {
        // The inbox runs its own export, so the top bar is not marked as exporting here.
        inbox_->reviews()->exportCsv();
        return;
    }
    // The figures on screen when the button was pressed, whatever a refresh hands over meanwhile.
    const std::shared_ptr<const Metrics> metrics = metrics_;
    // A copy, because the user may open another app while the file is being saved. It stays empty
    // on the overview, and the export then covers all apps.
    std::optional<AppData> app;
    if (openApp_)
        for (const AppData& a : metrics->snapshot().apps)
            if (a.app.packageName == *openApp_) app = a;
    // Set before the call, since the closing callback takes it off; in the other order, a callback
    // that came at once would leave the bar marked.
    topBar_->setExporting(true);
    saveCsv(
        this, controller_,
        qs(csvFileName(app ? std::optional(app->app.packageName) : std::nullopt, QDate::currentDate())),
        [metrics, app] { return app ? dailyCsv(*metrics, *app) : appsCsv(*metrics); },
        [this](std::optional<QString> message) {
            topBar_->setExporting(false);
            if (message) showMessage(*message);
        });
}

void Shell::showPage(QWidget* page) {
    // Later, not now: the old page may be the one whose click got us here.
    if (page_) {
        pageBox_->removeWidget(page_);
        page_->hide();
        page_->deleteLater();
    }
    page_ = page;
    pageBox_->addWidget(page_);
    // The page shown is one of these; the others are gone.
    overview_ = qobject_cast<OverviewPage*>(page);
    // A cast to the wrong class gives null, so these assignments set one pointer and clear the
    // other two. showState() relies on that to see whether the page it needs is already up.
    inbox_ = qobject_cast<ReviewInbox*>(page);
    appPage_ = qobject_cast<AppPage*>(page);
}

void Shell::showOverview() {
    auto* overview = new OverviewPage(controller_, frame_);
    overview->setObjectName(QStringLiteral("overview"));
    connect(overview, &OverviewPage::open, this, [this](const std::string& id) { open(id); });
    connect(overview, &OverviewPage::messageRaised, this, &Shell::showMessage);
    // Restored before the connection, like the sidebar's groups, so that this does not count as a
    // new choice.
    overview->table()->setCardsView(memory_.saved().cardsView);
    connect(overview->table(), &AppTable::cardsViewChanged, this,
            [this](bool cards) { memory_.keepCardsView(cards); });
    showPage(overview);
}

void Shell::showState() {
    const DashboardState& s = controller_.state();
    // Ahead of the snapshot check, so that a failure of the very first fetch is seen too.
    banner_->showMessage(s.message);
    if (!s.snapshot) {
        stack_->setCurrentWidget(firstFetch_);
        return;
    }
    // The page behind open settings is still updated below, so it is current when they close.
    stack_->setCurrentWidget(settings_ ? static_cast<QWidget*>(settings_) : frame_);
    // Built anew on each call and never changed afterwards, so an export still holding the
    // previous metrics keeps consistent figures.
    auto metrics = std::make_shared<const Metrics>(*s.snapshot, period_, s.settings.overrides);
    metrics_ = metrics;
    // Points into the snapshot of metrics, which the local shared pointer keeps alive until the
    // end of this call.
    const AppData* openApp = nullptr;
    if (openApp_)
        for (const AppData& app : metrics->snapshot().apps)
            if (app.app.packageName == *openApp_) {
                openApp = &app;
                break;
            }

    // openApp_ stays set when its app is missing from the figures: the sidebar and page fall back
    // to the overview, and the app's page returns if a later snapshot holds it again.
    sidebar_->showApps(metrics, openApp ? openApp_ : std::nullopt, inboxOpen_, s.update);
    topBar_->showState(openApp, s, period_, inboxOpen_ ? tr2("Yorumlar", "Reviews") : QString());
    if (inboxOpen_) {
        // An inbox already up is reused, so a refresh only gives it new metrics.
        if (!inbox_) {
            auto* inbox = new ReviewInbox(controller_, reviewViews_, frame_);
            inbox->setObjectName(QStringLiteral("inbox"));
            connect(inbox, &ReviewInbox::openApp, this, &Shell::openReviews);
            connect(inbox, &ReviewInbox::messageRaised, this, &Shell::showMessage);
            showPage(inbox);
        }
        inbox_->showMetrics(metrics);
        return;
    }
    if (!openApp) {
        // Also needed after the constructor's overview has been replaced by an app's page or the
        // inbox.
        if (!overview_) showOverview();
        overview_->showMetrics(metrics, s.settings.buckets.empty());
        return;
    }
    // Keyed by the app: another app gets a fresh page, with its first tab; the review filters are kept.
    if (!appPage_ || appPage_->packageName() != openApp->app.packageName) {
        auto* page = new AppPage(controller_, reviewViews_, openApp->app.packageName, frame_);
        page->setObjectName(QStringLiteral("appPage"));
        connect(page, &AppPage::messageRaised, this, &Shell::showMessage);
        showPage(page);
    }
    // Runs for a new page and a kept one alike; a new page is built with only the package name and
    // gets its figures here.
    appPage_->showApp(*openApp, metrics);
}
