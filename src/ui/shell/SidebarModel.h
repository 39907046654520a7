#pragma once

#include "present/Metrics.h"

#include <QAbstractListModel>
#include <memory>
#include <optional>
#include <set>
#include <string>

// The sidebar's app list: one header per state group, followed by its apps while the group is expanded.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        bool header = false;
        AppStatus status = AppStatus::unknown;
        int count = 0;         // header: apps of the group that match the search
        bool expanded = false; // header
        const AppData* app = nullptr;
        bool open = false;
        // An app's marks, worked out when first asked for (marked()): a studio's list is mostly out of view.
        bool warning = false;
        std::int64_t unanswered = 0;
        bool marked = false;
    };

    using QAbstractListModel::QAbstractListModel;

    void rebuild(std::shared_ptr<const Metrics> metrics, const QString& search,
                 const std::set<AppStatus>& collapsed, const std::optional<std::string>& openId);
    const Row& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    // The row with its app's marks.
    const Row& marked(int i) const;
    // No app matched the search (or there are none).
    bool noMatches() const { return rows_.empty(); }

    // A missing rate counts as 0.
    static bool overThreshold(std::optional<double> crashRate, std::optional<double> anrRate);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const Metrics> metrics_;
    mutable std::vector<Row> rows_;
};
