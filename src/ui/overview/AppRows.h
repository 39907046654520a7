#pragma once

#include "present/Metrics.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <array>
#include <memory>
#include <vector>

// The nine cells of a table line, heading and rows alike, in proportion to the line's width.
std::array<QRectF, 9> tableColumns(const QRectF& line);

// The apps of the table view, in the order shown; cells are computed when drawn.
class AppRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setApps(std::vector<const AppData*> apps, std::shared_ptr<const Metrics> metrics);
    const AppData& app(int row) const { return *apps_[static_cast<std::size_t>(row)]; }
    const Metrics& metrics() const { return *metrics_; }

    // The figures of a row; installs are none when the app has no install days at all.
    struct Figures {
        RevenueTotals money;
        std::optional<std::int64_t> installs, active;
        std::optional<double> crash, anr, stars;
    };
    Figures figures(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<const AppData*> apps_;
    std::shared_ptr<const Metrics> metrics_;
};

// Draws one app row of the table: icon and name, state, money, counts, rates and rating.
class AppRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    explicit AppRowDelegate(const AppRowsModel& model, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The status pill explains its state.
    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Where a row draws its status pill.
    static QRectF chipBox(const QRect& row, AppStatus status);

private:
    const AppRowsModel& model_;
};
