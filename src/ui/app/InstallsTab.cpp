#include "ui/app/InstallsTab.h"

#include "present/Metrics.h"
#include "present/format.h"
#include "ui/app/CountryList.h"
#include "ui/app/KpiRow.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/DayLineChart.h"
#include "ui/widgets/EmptyNote.h"
#include "ui/widgets/Kpi.h"
#include "ui/widgets/Panel.h"

#include <QVBoxLayout>
#include <algorithm>

namespace {
// This app's install reports failed in the last refresh, or no report bucket is set.
bool installsFailed(const Snapshot& s, const std::string& title) {
    return std::any_of(s.errors.begin(), s.errors.end(), [&title](const SourceFailure& f) {
        return f.source == Source::installs && (f.app.empty() || f.app == title);
    });
}
} // namespace

InstallsTab::InstallsTab(const AppData& app, const Metrics& m, QWidget* parent) : ScrollPage(parent) {
    if (app.installs.isEmpty()) {
        auto* note = new EmptyNote(
            installsFailed(m.snapshot(), app.app.title)
                ? tr2("Yükleme verisi alınamadı — üstteki uyarı simgesine bak.\nRapor kovası Ayarlar'dan "
                      "girilmeli.",
                      "Couldn't get install data — see the warning icon at the top.\nThe reports bucket is "
                      "set "
                      "in Settings.")
                : tr2("Henüz yükleme raporu yok. Play raporları yayından 1–2 gün sonra oluşur.",
                      "No install report yet. Play creates reports 1–2 days after release."));
        note->setObjectName(QStringLiteral("installsNote"));
        column()->addWidget(note);
        column()->addStretch();
        return;
    }

    column()->addLayout(kpiRow({
        new Kpi(tr2("Yeni yükleme", "New installs"), fmtInt(m.installSum(app)), std::nullopt, Theme::green),
        new Kpi(tr2("Kaldırma", "Uninstalls"), fmtInt(m.uninstallSum(app)), std::nullopt, Theme::text),
        new Kpi(tr2("Aktif cihaz", "Active devices"), fmtInt(m.activeDevices(app)), std::nullopt, Theme::text,
                tr2("Son gün: %1", "Latest day: %1").arg(fmtDate(app.installs.items().back().day))),
    }));

    DayLineChart::Points points;
    for (const InstallDay& d : m.installs(app))
        points.emplace_back(d.day, double(d.installs));
    auto* chart = new DayLineChart(
        std::move(points), [](double v) { return fmtCompact(v); }, Theme::blue, std::nullopt, 220);
    chart->setObjectName(QStringLiteral("installsChart"));
    column()->addWidget(new ::Panel(chart, tr2("GÜNLÜK YÜKLEME", "DAILY INSTALLS")));

    // The preview the start shows first has no countries: they come with the rest of the snapshot.
    QWidget* countries = nullptr;
    if (m.snapshot().partial) {
        countries = new EmptyNote(tr2("Ülkeler okunuyor…", "Reading the countries…"));
        countries->setObjectName(QStringLiteral("readingCountries"));
    } else {
        countries = new CountryList(app.countries);
        countries->setObjectName(QStringLiteral("countries"));
    }
    column()->addWidget(new ::Panel(countries, tr2("ÜLKELER (son 90 gün)", "COUNTRIES (last 90 days)")));
    column()->addStretch();
}
