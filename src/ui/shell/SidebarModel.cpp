#include "ui/shell/SidebarModel.h"
#include "present/Casing.h"

#include "present/Stability.h"
#include "present/StatusInfo.h"
#include "present/StatusOrder.h"
#include "ui/theme/Text.h"

#include <array>

void SidebarModel::rebuild(std::shared_ptr<const Metrics> metrics, const QString& search,
                           const std::set<AppStatus>& collapsed, const std::optional<std::string>& openId) {
    beginResetModel();
    metrics_ = std::move(metrics);
    rows_.clear();
    const QString query = searchKey(search.trimmed());
    std::array<std::vector<const AppData*>, kStatusOrder.size()> groups;
    for (const AppData& app : metrics_->snapshot().apps) {
        if (!query.isEmpty() && !searchKey(qs(app.app.title)).contains(query) &&
            !searchKey(qs(app.app.packageName)).contains(query))
            continue;
        groups[static_cast<std::size_t>(statusRank(metrics_->status(app)))].push_back(&app);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].empty()) continue;
        const AppStatus status = kStatusOrder[g];
        const bool expanded = !query.isEmpty() || !collapsed.contains(status);
        rows_.push_back({.header = true,
                         .status = status,
                         .count = static_cast<int>(groups[g].size()),
                         .expanded = expanded});
        if (!expanded) continue;
        for (const AppData* app : groups[g])
            rows_.push_back(
                {.status = status, .app = app, .open = openId && *openId == app->app.packageName});
    }
    endResetModel();
}

const SidebarModel::Row& SidebarModel::marked(int i) const {
    Row& r = rows_[static_cast<std::size_t>(i)];
    if (!r.header && !r.marked) {
        r.warning = overThreshold(metrics_->crashRate(*r.app), metrics_->anrRate(*r.app));
        r.unanswered = metrics_->unanswered(*r.app);
        r.marked = true;
    }
    return r;
}

bool SidebarModel::overThreshold(std::optional<double> crashRate, std::optional<double> anrRate) {
    return crashRate.value_or(0) >= kCrashThreshold || anrRate.value_or(0) >= kAnrThreshold;
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& r = row(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r.header ? upperCase(qs(statusInfo(r.status).label)) + u' ' + QString::number(r.count)
                        : qs(r.app->app.title);
    return {};
}
