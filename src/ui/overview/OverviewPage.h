#pragma once

#include "present/Metrics.h"
#include "ui/widgets/ScrollPage.h"

#include <array>
#include <memory>
#include <string>

class AppTable;
class DashboardController;
class DayLineChart;
class InstallsSetupCard;
class Kpi;
class QHBoxLayout;

// All apps side by side for the chosen period: headline figures, daily earnings, the apps panel.
class OverviewPage : public ScrollPage {
    Q_OBJECT
public:
    explicit OverviewPage(DashboardController& controller, QWidget* parent = nullptr);
    // `noBuckets`: no install reports bucket is saved, so the set-up card is shown.
    void showMetrics(std::shared_ptr<const Metrics> metrics, bool noBuckets);

    // Relative change against the previous value; none when that is 0.
    static std::optional<double> change(double current, double previous);

    AppTable* table() const { return table_; }

signals:
    void open(const std::string& packageName);
    void messageRaised(const QString& text);

private:
    void showKpis(const Metrics& m);
    void showUnlinked(const Metrics& m);

    DashboardController& controller_;
    QHBoxLayout* kpiRow_;
    std::array<Kpi*, 4> kpis_{};
    DayLineChart* chart_;
    InstallsSetupCard* setupCard_ = nullptr;
    AppTable* table_;
    QWidget* unlinked_ = nullptr;
    std::string currency_;
    std::shared_ptr<const Metrics> metrics_;
};
