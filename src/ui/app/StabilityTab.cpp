#include "ui/app/StabilityTab.h"

#include "present/Metrics.h"
#include "present/Stability.h"
#include "present/format.h"
#include "ui/app/IssueTile.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/DayLineChart.h"
#include "ui/widgets/EmptyNote.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/RateText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// One rate: the figure over the period and a chart of the days that have it.
::Panel* ratePanel(const QString& title, const char* name, std::optional<double> rate,
                   const std::vector<VitalsDay>& days, Metrics::RatePick pick, const QColor& color,
                   double threshold) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* figure = new RateText(rate, threshold, 26);
    figure->setObjectName(QStringLiteral("rate"));
    column->addWidget(figure);
    DayLineChart::Points points;
    for (const VitalsDay& d : days)
        if (const auto v = pick(d)) points.emplace_back(d.day, *v);
    auto* chart = new DayLineChart(
        std::move(points), [](double v) { return fmtPct(v, 2); }, color, threshold, 180);
    chart->setObjectName(QStringLiteral("chart"));
    column->addWidget(chart);
    auto* panel = new ::Panel(box, title);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panel->setAccessibleName(title + QStringLiteral(": ") + figure->text());
    return panel;
}
} // namespace

StabilityTab::StabilityTab(DashboardController& controller, const AppData& app, const Metrics& m,
                           QWidget* parent)
    : ScrollPage(parent) {
    if (app.app.platform == StorePlatform::ios) {
        auto* note = new EmptyNote(tr2("iOS çökme verisi App Store Connect API'de yok.\nXcode → Organizer → "
                                       "Crashes bölümünden bakabilirsin.",
                                       "The App Store Connect API has no iOS crash data.\nSee Xcode → "
                                       "Organizer → Crashes."));
        note->setObjectName(QStringLiteral("iosNote"));
        column()->addWidget(note);
        column()->addStretch();
        return;
    }

    const std::vector<VitalsDay> days = m.vitals(app);
    auto* rates = new QHBoxLayout;
    rates->setSpacing(16);
    rates->addWidget(ratePanel(tr2("ÇÖKME ORANI (kullanıcının fark ettiği)", "CRASH RATE (user-perceived)"),
                               "crashPanel", m.crashRate(app), days, &dayCrashRate, Theme::red,
                               kCrashThreshold),
                     1);
    rates->addWidget(ratePanel(tr2("ANR ORANI (kullanıcının fark ettiği)", "ANR RATE (user-perceived)"),
                               "anrPanel", m.anrRate(app), days, &dayAnrRate, Theme::amber, kAnrThreshold),
                     1);
    column()->addLayout(rates);

    auto* list = new QWidget;
    auto* lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // The preview the start shows first has no errors: they come with the rest of the snapshot.
    if (m.snapshot().partial) {
        auto* reading = new EmptyNote(tr2("Hatalar okunuyor…", "Reading the errors…"));
        reading->setObjectName(QStringLiteral("readingIssues"));
        lines->addWidget(reading);
    } else if (app.issues.isEmpty())
        lines->addWidget(new EmptyNote(tr2("Kayıtlı çökme veya ANR yok.", "No crashes or ANRs recorded.")));
    const std::size_t n = std::min(app.issues.size(), kIssuesShown);
    for (std::size_t i = 0; i < n; ++i) {
        auto* tile = new IssueTile(controller, app.app.packageName, app.issues[i], list);
        tile->setObjectName(QStringLiteral("issueTile"));
        lines->addWidget(tile);
    }
    auto* panel = new ::Panel(list, tr2("EN SIK HATALAR (son 30 gün)", "TOP ERRORS (last 30 days)"));
    panel->setObjectName(QStringLiteral("issues"));
    column()->addWidget(panel);
    column()->addStretch();
}
