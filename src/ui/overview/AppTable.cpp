/*
 * Builds the apps panel and keeps its state chips, sort choice and card or list view in step with
 * one set of metrics. Taps on chips, sort entries, headings and the view switch each change one
 * stored setting and then go through refill, which works out the active filter, rebuilds the
 * chips, orders the apps and hands them to the view in use. Until showApps has delivered metrics
 * refill does nothing; settings made earlier are kept and take effect then. The app pointers
 * passed around point into the metrics' snapshot, so they are valid only while those metrics are
 * held.
 */
#include "ui/overview/AppTable.h"

#include "present/StatusInfo.h"
#include "present/StatusOrder.h"
#include "ui/artwork/AppIcon.h"
#include "ui/overview/AppRows.h"
#include "ui/overview/AppTableHeader.h"
#include "ui/overview/CardGrid.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppMenu.h"
#include "ui/widgets/EmptyNote.h"
#include "ui/widgets/FilterChip.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/RowChoice.h"
#include "ui/widgets/SegmentedControl.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

AppTable::AppTable(QWidget* parent) : QWidget(parent) {
    auto* trailing = new QWidget;
    auto* tools = new QHBoxLayout(trailing);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(8);
    sortButton_ = new QToolButton(trailing);
    sortButton_->setObjectName(QStringLiteral("sortButton"));
    sortButton_->setToolTip(tr2("Sırala", "Sort"));
    sortButton_->setAccessibleName(sortButton_->toolTip());
    sortButton_->setIcon(Icons::icon(Icon::sort, 18, Theme::grey));
    sortButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sortButton_->setPopupMode(QToolButton::InstantPopup);
    sortButton_->setCursor(Qt::PointingHandCursor);
    sortButton_->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px;"
                       " padding: 5px 10px; font-size: 13px; }"
                       "QToolButton:hover { background: %2; }"
                       "QToolButton::menu-indicator { subcontrol-position: right center;"
                       " width: 10px; }")
            .arg(Theme::line.name(), Theme::raised.name()));
    auto* menu = new QMenu(sortButton_);
    auto* group = new QActionGroup(menu);
    for (Sort s : kSorts) {
        QAction* a = menu->addAction(sortLabel(s));
        a->setCheckable(true);
        // The number ties the action to its sort key; refill compares it with sort_ to tick the
        // right entry.
        a->setData(static_cast<int>(s));
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, s] { setSort(s); });
    }
    sortButton_->setMenu(menu);
    tools->addWidget(sortButton_);

    viewSwitch_ = new SegmentedControl(trailing);
    viewSwitch_->addSegment(Icon::gridView, tr2("Kartlar", "Cards"));
    viewSwitch_->addSegment(Icon::viewList, tr2("Liste", "List"));
    // Segment 0 is the cards because it was added first; refill uses the same numbering to set the
    // switch.
    connect(viewSwitch_, &SegmentedControl::chosen, this, [this](int i) { setCardsView(i == 0); });
    tools->addWidget(viewSwitch_);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    chipBox_ = new QWidget(content);
    chipFlow_ = new FlowLayout(8, 8, chipBox_);
    column->addWidget(chipBox_);

    // Seen only when the snapshot has no apps: activeFilter drops a filter that matches no app, so
    // filtering alone cannot empty the list.
    empty_ =
        new EmptyNote(tr2("Play Console'da uygulama bulunamadı.", "No apps found in Play Console."), content);
    column->addWidget(empty_);
    grid_ = new CardGrid(content);
    grid_->setObjectName(QStringLiteral("cardGrid"));
    connect(grid_, &CardGrid::open, this, &AppTable::open);
    connect(grid_, &CardGrid::menuRequested, this, &AppTable::menuRequested);
    column->addWidget(grid_);

    header_ = new AppTableHeader(content);
    connect(header_, &AppTableHeader::sortChosen, this, &AppTable::setSort);
    column->addWidget(header_);
    model_ = new AppRowsModel(this);
    rows_ = new QListView(content);
    rows_->setObjectName(QStringLiteral("appRows"));
    rows_->setModel(model_);
    rows_->setItemDelegate(new AppRowDelegate(*model_, rows_));
    AppIcon::repaintOnArrival(*rows_);
    // Lets the view measure one row and use that size for the others, so the rows must all keep
    // the same height; the fixed height set in refill relies on that too.
    rows_->setUniformItemSizes(true);
    rows_->setFrameShape(QFrame::NoFrame);
    rows_->setMouseTracking(true);
    rows_->setSelectionMode(QAbstractItemView::NoSelection);
    rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setAccessibleName(tr2("Uygulamalar", "Apps"));
    rows_->setCursor(Qt::PointingHandCursor);
    rows_->viewport()->setAutoFillBackground(false);
    rows_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto openRow = [this](const QModelIndex& i) {
        if (i.isValid()) emit open(model_->app(i.row()).app.packageName);
    };
    onRowChosen(rows_, openRow);
    onAppMenu(
        rows_, [this](const QModelIndex& i) { return model_->app(i.row()).app.packageName; },
        [this](const std::string& id, const QPoint& at) { emit menuRequested(id, at); });
    column->addWidget(rows_);
    column->setSpacing(14);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new Panel(content, tr2("UYGULAMALAR", "APPS"), trailing));
    viewSwitch_->setCurrent(0);
}

QString AppTable::sortLabel(Sort sort) {
    switch (sort) {
    case Sort::revenue:
        return tr2("Kazanca göre", "By revenue");
    case Sort::installs:
        return tr2("Yüklemeye göre", "By installs");
    case Sort::crash:
        return tr2("Çökmeye göre", "By crash rate");
    case Sort::name:
        return tr2("Ada göre", "By name");
    }
    return {};
}

// The stored choice itself is not changed. A filter whose last app leaves that state stops
// applying, but comes back by itself once an app has the state again, unless a chip was tapped in
// between.
std::optional<AppStatus> AppTable::activeFilter(const Metrics& metrics, std::optional<AppStatus> stored) {
    if (!stored) return std::nullopt;
    for (const AppData& app : metrics.snapshot().apps)
        if (metrics.status(app) == *stored) return stored;
    return std::nullopt;
}

// Works out each app's sort key once, before sorting, so that comparisons need not ask the metrics
// again. The returned pointers refer to the snapshot inside `metrics` and must not outlive it.
std::vector<const AppData*> AppTable::shownApps(const Metrics& metrics, Sort sort,
                                                std::optional<AppStatus> filter) {
    struct Keyed {
        const AppData* app;
        double number = 0;
        int rank = 0;
        QString name;
    };
    std::vector<Keyed> keyed;
    for (const AppData& app : metrics.snapshot().apps) {
        const AppStatus status = metrics.status(app);
        if (filter && status != *filter) continue;
        Keyed k{&app};
        switch (sort) {
        case Sort::revenue:
            k.number = metrics.revenueFor(app.app.packageName).earnings;
            // Only this order fills the rank: apps with equal earnings, such as several with 0,
            // are then grouped by state.
            k.rank = statusRank(status);
            break;
        case Sort::installs:
            k.number = static_cast<double>(metrics.installSum(app));
            break;
        case Sort::crash:
            // No rate counts as -1, which puts the app below one with a measured 0: rates of 0.02,
            // none and 0 come out as 0.02, 0, none.
            k.number = metrics.crashRate(app).value_or(-1);
            break;
        case Sort::name:
            k.name = qs(app.app.title).toLower();
            break;
        }
        keyed.push_back(std::move(k));
    }
    // Numbers run from high to low, names upwards in lower case. The sort is stable, so apps that
    // still compare equal stay in the snapshot's order.
    std::stable_sort(keyed.begin(), keyed.end(), [sort](const Keyed& a, const Keyed& b) {
        if (sort == Sort::name) return a.name < b.name;
        if (a.number != b.number) return a.number > b.number;
        return a.rank < b.rank;
    });
    std::vector<const AppData*> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed)
        out.push_back(k.app);
    return out;
}

void AppTable::showApps(std::shared_ptr<const Metrics> metrics) {
    metrics_ = std::move(metrics);
    refill();
}

void AppTable::setSort(Sort sort) {
    sort_ = sort;
    refill();
}

// The signal goes out after refill, so a listener finds the new view already in place, and only on
// a real change; choosing the current view again just refills.
void AppTable::setCardsView(bool cards) {
    const bool changed = cards != cards_;
    cards_ = cards;
    refill();
    if (changed) emit cardsViewChanged(cards_);
}

void AppTable::tapChip(std::optional<AppStatus> status) {
    // Compares with the filter in effect, not the stored one. The \"All\" chip passes no status,
    // so either way it leaves filter_ empty, which also forgets a stored filter that is not
    // applying at the moment.
    const bool selected = metrics_ && activeFilter(*metrics_, filter_) == status;
    filter_ = selected ? std::nullopt : status;
    refill();
}

void AppTable::rebuildChips(std::optional<AppStatus> active) {
    // Chips go later: the one tapped is still sending its signal.
    for (FilterChip* chip : chips_) {
        chipFlow_->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    // Indexed by statusRank, which has to agree with the positions in kStatusOrder, as the loop
    // below reads the counts back by position. Apps are counted whether or not they pass the
    // filter, so choosing one does not change the numbers on the chips.
    std::array<int, kStatusOrder.size()> counts{};
    for (const AppData& app : metrics_->snapshot().apps)
        ++counts[static_cast<std::size_t>(statusRank(metrics_->status(app)))];

    auto add = [this](FilterChip* chip, std::optional<AppStatus> status, bool selected) {
        chip->setObjectName(QStringLiteral("filterChip"));
        chip->setChecked(selected);
        connect(chip, &QAbstractButton::clicked, this, [this, status] { tapChip(status); });
        chipFlow_->addWidget(chip);
        chips_.push_back(chip);
    };
    add(new FilterChip(tr2("Tümü", "All"), static_cast<int>(metrics_->snapshot().apps.size()), Theme::text,
                       false, chipBox_),
        std::nullopt, !active);
    for (std::size_t i = 0; i < kStatusOrder.size(); ++i) {
        if (counts[i] == 0) continue;
        const StatusInfo info = statusInfo(kStatusOrder[i]);
        add(new FilterChip(qs(info.label), counts[i], Theme::readable(QColor::fromRgba(info.color)), true,
                           chipBox_),
            kStatusOrder[i], active == kStatusOrder[i]);
    }
}

void AppTable::refill() {
    if (!metrics_) return;
    // Worked out first because the chips and the list must agree on the same filter.
    const auto active = activeFilter(*metrics_, filter_);
    rebuildChips(active);
    shown_ = shownApps(*metrics_, sort_, active);

    // Ticking an action from code does not emit triggered, so this does not lead back into setSort
    // and another refill.
    for (QAction* a : sortButton_->menu()->actions())
        a->setChecked(a->data().toInt() == static_cast<int>(sort_));
    sortButton_->setText(sortLabel(sort_));
    // In the list the headings choose the order, so the button is there for the cards alone.
    sortButton_->setVisible(cards_);
    viewSwitch_->setCurrent(cards_ ? 0 : 1);
    header_->setSort(sort_);

    const bool none = shown_.empty();
    empty_->setVisible(none);
    grid_->setVisible(!none && cards_);
    header_->setVisible(!none && !cards_);
    rows_->setVisible(!none && !cards_);
    // The view not in use gets an empty list, so it lets go of its pointers into earlier metrics.
    // For the grid this also deletes its cards; they are made anew on switching back.
    if (cards_) {
        grid_->setApps(shown_, metrics_);
        model_->setApps({}, metrics_);
    } else {
        grid_->setApps({}, metrics_);
        model_->setApps(shown_, metrics_);
        // The list is made as tall as all its rows, with its scroll bars off, so it has nothing to
        // scroll itself: 5 apps make 5 * 56 = 280 pixels.
        rows_->setFixedHeight(static_cast<int>(shown_.size()) * AppRowDelegate::kRowHeight);
    }
}
