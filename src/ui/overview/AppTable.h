#pragma once

#include "present/Metrics.h"
#include "ui/overview/Sort.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppRowsModel;
class AppTableHeader;
class CardGrid;
class EmptyNote;
class FilterChip;
class FlowLayout;
class QListView;
class QToolButton;
class SegmentedControl;

// The apps panel of the overview: state filters, a sort order, and the apps as cards or as a table.
class AppTable : public QWidget {
    Q_OBJECT
public:
    explicit AppTable(QWidget* parent = nullptr);
    void showApps(std::shared_ptr<const Metrics> metrics);

    static QString sortLabel(Sort sort);
    // The stored filter while some app has that state, else none.
    static std::optional<AppStatus> activeFilter(const Metrics& metrics, std::optional<AppStatus> stored);
    // The apps of the active filter in the order of `sort`.
    static std::vector<const AppData*> shownApps(const Metrics& metrics, Sort sort,
                                                 std::optional<AppStatus> filter);

    std::optional<AppStatus> storedFilter() const { return filter_; }
    void setSort(Sort sort);
    void setCardsView(bool cards);
    // A tap on a chip: a chip not selected becomes the filter, the selected one clears it.
    void tapChip(std::optional<AppStatus> status);

    const std::vector<const AppData*>& shown() const { return shown_; }

signals:
    void open(const std::string& packageName);
    // The menu of an app, asked for on its card or its row; `at` is global.
    void menuRequested(const std::string& packageName, const QPoint& at);
    void cardsViewChanged(bool cards);

private:
    void refill();
    void rebuildChips(std::optional<AppStatus> active);

    std::shared_ptr<const Metrics> metrics_;
    Sort sort_ = Sort::revenue;
    bool cards_ = true;
    std::optional<AppStatus> filter_;
    std::vector<const AppData*> shown_;

    QToolButton* sortButton_;
    SegmentedControl* viewSwitch_;
    QWidget* chipBox_;
    FlowLayout* chipFlow_;
    std::vector<FilterChip*> chips_;
    EmptyNote* empty_;
    CardGrid* grid_;
    AppTableHeader* header_;
    AppRowsModel* model_;
    QListView* rows_;
};
