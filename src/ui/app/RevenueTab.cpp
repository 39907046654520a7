#include "ui/app/RevenueTab.h"

#include "present/Metrics.h"
#include "present/format.h"
#include "ui/app/KpiRow.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/DayLineChart.h"
#include "ui/widgets/Kpi.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/TextLabel.h"

#include <QVBoxLayout>

bool RevenueTab::linked(const AppData& app, const Metrics& m) {
    for (const AdMobApp& a : m.snapshot().admobApps)
        if (m.packageOfAdMob(a.id) == app.app.packageName) return true;
    return false;
}

RevenueTab::RevenueTab(const AppData& app, const Metrics& m, QWidget* parent) : ScrollPage(parent) {
    const std::string currency = m.snapshot().currency;
    if (!linked(app, m)) {
        auto* note = textLabel(tr2("Bu uygulama AdMob'daki hiçbir uygulamayla eşleşmedi. AdMob'da uygulamayı "
                                   "Play mağaza kaydına bağla ya da adlarını aynı yap.",
                                   "This app didn't match any AdMob app. In AdMob, link the app to its store "
                                   "listing or give both the same name."),
                               13, Theme::amber);
        note->setWordWrap(true);
        auto* panel = new ::Panel(note);
        panel->setObjectName(QStringLiteral("unmatchedNote"));
        column()->addWidget(panel);
    }

    const RevenueTotals t = m.revenueFor(app.app.packageName);
    const double ecpm = t.impressions == 0 ? 0 : t.earnings / double(t.impressions) * 1000;
    const double matchRate = t.requests == 0 ? 0 : double(t.matchedRequests) / double(t.requests);
    column()->addLayout(kpiRow({
        new Kpi(tr2("Tahmini kazanç", "Estimated earnings"), fmtMoney(currency, t.earnings), std::nullopt,
                Theme::green),
        new Kpi(tr2("Gösterim", "Impressions"), fmtInt(t.impressions), std::nullopt, Theme::text),
        new Kpi(QStringLiteral("eCPM"), fmtMoney(currency, ecpm), std::nullopt, Theme::text),
        new Kpi(tr2("Eşleşme oranı", "Match rate"), fmtPct(matchRate, 1), std::nullopt, Theme::text,
                tr2("%1 istek", "%1 requests").arg(fmtInt(t.requests))),
    }));

    auto* chart = new DayLineChart(
        m.dailyEarnings(app.app.packageName), [currency](double v) { return fmtMoney(currency, v); },
        Theme::green, std::nullopt, 220);
    chart->setObjectName(QStringLiteral("earningsChart"));
    column()->addWidget(new ::Panel(chart, tr2("GÜNLÜK KAZANÇ", "DAILY EARNINGS")));
    column()->addStretch();
}
