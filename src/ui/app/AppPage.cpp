#include "ui/app/AppPage.h"

#include "state/DashboardController.h"
#include "ui/app/InstallsTab.h"
#include "ui/app/RevenueTab.h"
#include "ui/app/ReviewsTab.h"
#include "ui/app/StabilityTab.h"
#include "ui/app/StatusStrip.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Shortcuts.h"

#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

AppPage::AppPage(DashboardController& controller, ReviewViews& views, std::string packageName,
                 QWidget* parent)
    : QWidget(parent), controller_(controller), views_(views), packageName_(std::move(packageName)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 16, 0, 0);
    column_->setSpacing(12);
    stripBox_ = new QVBoxLayout;
    stripBox_->setContentsMargins(24, 0, 24, 0);
    column_->addLayout(stripBox_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("appTabs"));
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setDrawBase(false);
    tabs_->tabBar()->setUsesScrollButtons(true);
    tabs_->tabBar()->setElideMode(Qt::ElideNone);
    tabs_->tabBar()->setAccessibleName(tr2("Sekmeler", "Tabs"));
    tabs_->setStyleSheet(
        QStringLiteral("QTabWidget::tab-bar { left: 24px; }"
                       "QTabWidget::pane { border: none; border-top: 1px solid %1; }"
                       "QTabBar::tab { background: transparent; color: %2; padding: 10px 16px;"
                       " border: none; border-bottom: 2px solid transparent; font-weight: 600; }"
                       "QTabBar::tab:selected { color: %3; border-bottom-color: %4; }"
                       "QTabBar::tab:hover { color: %3; }"
                       "QTabBar::tab:focus { background: %5; }")
            .arg(Theme::line.name(), Theme::grey.name(), Theme::text.name(), Theme::blue.name(),
                 Theme::raised.name()));
    const QString labels[] = {tr2("Gelir", "Revenue"), tr2("Yüklemeler", "Installs"),
                              tr2("Kararlılık", "Stability"), tr2("Yorumlar", "Reviews")};
    const char* names[] = {"revenueTab", "installsTab", "stabilityTab", "reviewsTab"};
    for (int i = 0; i < 4; ++i) {
        auto* holder = new QWidget(tabs_);
        holder->setObjectName(QString::fromLatin1(names[i]));
        holder->setAccessibleName(labels[i]);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        tabs_->addTab(holder, labels[i]);
    }
    connect(tabs_, &QTabWidget::currentChanged, this, &AppPage::fill);
    column_->addWidget(tabs_, 1);

    // Tabs switch from anywhere in the window, not only from the tab bar.
    auto step = [this](int by) { tabs_->setCurrentIndex((tabs_->currentIndex() + by + 4) % 4); };
    connect(Shortcuts::bind(Shortcut::nextTab, this), &QShortcut::activated, this, [step] { step(1); });
    connect(Shortcuts::bind(Shortcut::previousTab, this), &QShortcut::activated, this, [step] { step(-1); });
}

void AppPage::showApp(const AppData& app, std::shared_ptr<const Metrics> metrics) {
    metrics_ = std::move(metrics);
    app_ = &app;
    auto* strip = new StatusStrip(controller_, app, *metrics_, this);
    strip->setObjectName(QStringLiteral("statusStrip"));
    if (strip_) {
        stripBox_->replaceWidget(strip_, strip);
        // Later: the strip's own menu may be what changed the mark.
        strip_->hide();
        strip_->deleteLater();
    } else {
        stripBox_->addWidget(strip);
    }
    strip_ = strip;
    current_.fill(false);
    fill(tabs_->currentIndex());
}

void AppPage::fill(int tab) {
    if (tab < 0 || !app_ || current_[static_cast<std::size_t>(tab)]) return;
    current_[static_cast<std::size_t>(tab)] = true;
    QWidget* holder = tabs_->widget(tab);
    if (tab == reviews) {
        if (!reviews_) {
            reviews_ = new ReviewsTab(controller_, views_, packageName_, holder);
            reviews_->setObjectName(QStringLiteral("reviews"));
            connect(reviews_, &ReviewsTab::messageRaised, this, &AppPage::messageRaised);
            holder->layout()->addWidget(reviews_);
        }
        reviews_->showApp(*app_, metrics_);
        return;
    }
    QWidget* next = tab == revenue    ? static_cast<QWidget*>(new RevenueTab(*app_, *metrics_, holder))
                    : tab == installs ? static_cast<QWidget*>(new InstallsTab(*app_, *metrics_, holder))
                                      : new StabilityTab(controller_, *app_, *metrics_, holder);
    // The keyboard scrolls the tab, so it is a stop of its own and needs a name.
    next->setAccessibleName(holder->accessibleName());
    QWidget*& content = content_[static_cast<std::size_t>(tab)];
    if (content) {
        holder->layout()->replaceWidget(content, next);
        // Later: an issue line of the old content may be what is being clicked.
        content->hide();
        content->deleteLater();
    } else {
        holder->layout()->addWidget(next);
    }
    content = next;
}
