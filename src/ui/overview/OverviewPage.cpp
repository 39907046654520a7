/*
 * Puts the page together from top to bottom: four figures, the earnings chart, the apps table and,
 * when needed, a setup card above the table and a panel of unmatched AdMob revenue below it. The
 * constructor builds the fixed parts without data; showMetrics then passes one set of metrics to
 * all of them and may be called again for a refresh or another period. The figures and the revenue
 * panel are made anew on each call, while the chart and the table are kept and updated.
 */
#include "ui/overview/OverviewPage.h"

#include "present/format.h"
#include "state/DashboardController.h"
#include "ui/overview/AppTable.h"
#include "ui/overview/InstallsSetupCard.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppMenu.h"
#include "ui/widgets/DayLineChart.h"
#include "ui/widgets/Kpi.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

OverviewPage::OverviewPage(DashboardController& controller, QWidget* parent)
    : ScrollPage(parent), controller_(controller) {
    setAccessibleName(tr2("Genel bakış", "Overview"));
    column()->setContentsMargins(24, 24, 24, 32);

    kpiRow_ = new QHBoxLayout;
    kpiRow_->setSpacing(16);
    column()->addLayout(kpiRow_);

    // The formatter reads currency_ when it runs, not now, so showMetrics has to set the currency
    // before it gives the chart its points.
    chart_ = new DayLineChart(
        {}, [this](double v) { return fmtMoney(currency_, v); }, Theme::green, std::nullopt, 220);
    column()->addWidget(new ::Panel(chart_, tr2("GÜNLÜK KAZANÇ", "DAILY EARNINGS")));

    table_ = new AppTable(widget());
    table_->setObjectName(QStringLiteral("appTable"));
    connect(table_, &AppTable::open, this, &OverviewPage::open);
    connect(table_, &AppTable::menuRequested, this, [this](const std::string& id, const QPoint& at) {
        if (metrics_) AppMenu::showFor(*metrics_, id, controller_.endpoints(), this, at);
    });
    column()->addWidget(table_);

    auto* footnote = textLabel(
        tr2("Çökme/ANR: kullanıcının fark ettiği oran; kırmızı = Play'in \"kötü davranış\" eşiği (%1,09 / "
            "%0,47). "
            "Puan: seçili aralıktaki yorumların ortalaması. Yükleme ve vitals verileri Play tarafında 1–2 "
            "gün "
            "gecikmeli.",
            "Crash/ANR: user-perceived rate; red = Play's \"bad behavior\" threshold (1.09% / 0.47%). "
            "Rating: "
            "average of reviews in the selected range. Installs and vitals lag 1–2 days on Play's side."),
        12, Theme::grey, QFont::Normal, widget());
    footnote->setWordWrap(true);
    column()->addWidget(footnote);
    column()->addStretch();
}

// A fraction, not a percentage: 120 after 100 gives 0.2, and 50 after 100 gives -0.5. With 0
// before there is no base to divide by, so the result is none.
std::optional<double> OverviewPage::change(double current, double previous) {
    if (previous == 0) return std::nullopt;
    return (current - previous) / previous;
}

void OverviewPage::showMetrics(std::shared_ptr<const Metrics> metrics, bool noBuckets) {
    // Kept for the app menu, which can be asked for long after this call. `metrics` must not be
    // null, as it is dereferenced right away.
    metrics_ = metrics;
    const Metrics& m = *metrics;
    currency_ = m.snapshot().currency;
    showKpis(m);
    chart_->setPoints(m.dailyEarnings());

    // Made once and then left alone while buckets are missing, so a refresh does not wipe an
    // address being typed.
    if (noBuckets && !setupCard_) {
        setupCard_ = new InstallsSetupCard(controller_, widget());
        setupCard_->setObjectName(QStringLiteral("installsSetupCard"));
        connect(setupCard_, &InstallsSetupCard::messageRaised, this, &OverviewPage::messageRaised);
        column()->insertWidget(column()->indexOf(table_), setupCard_);
    } else if (!noBuckets && setupCard_) {
        // Later: the card's own editor may still be on the stack that saved the bucket.
        setupCard_->hide();
        setupCard_->deleteLater();
        // Cleared at once, so that a later call without buckets makes a new card instead of
        // relying on one about to be deleted.
        setupCard_ = nullptr;
    }
    table_->showApps(metrics);
    showUnlinked(m);
}

void OverviewPage::showKpis(const Metrics& m) {
    const RevenueTotals t = m.totals();
    const RevenueTotals prev = m.previousTotals();
    const std::string& cur = m.snapshot().currency;
    // Earnings per thousand impressions: 5 earned on 2000 impressions gives 2.5. Without
    // impressions it is 0, which avoids a division by zero.
    const double ecpm = t.impressions == 0 ? 0 : t.earnings / double(t.impressions) * 1000;
    const double matchRate = t.requests == 0 ? 0 : double(t.matchedRequests) / double(t.requests);
    std::int64_t installs = 0;
    for (const AppData& app : m.snapshot().apps)
        installs += m.installSum(app);

    // The order here is the order on the page, since each entry takes the place of the one at the
    // same index. Earnings and impressions are compared with the previous period; the other two
    // pass none and carry a note instead.
    std::array<Kpi*, 4> next = {
        new Kpi(tr2("Tahmini kazanç", "Estimated earnings"), fmtMoney(cur, t.earnings),
                change(t.earnings, prev.earnings), Theme::green),
        new Kpi(tr2("Reklam gösterimi", "Ad impressions"), fmtCompact(double(t.impressions)),
                change(double(t.impressions), double(prev.impressions)), Theme::text),
        new Kpi(QStringLiteral("eCPM"), fmtMoney(cur, ecpm), std::nullopt, Theme::text,
                tr2("Eşleşme oranı %1", "Match rate %1").arg(fmtPct(matchRate, 1))),
        new Kpi(tr2("Yeni yükleme", "New installs"), fmtInt(installs), std::nullopt, Theme::text,
                tr2("Tüm uygulamalar, %1", "All apps, %1").arg(qs(m.range().label()))),
    };
    for (std::size_t i = 0; i < next.size(); ++i) {
        // Equal widths whatever their texts.
        next[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (kpis_[i]) {
            // Asked before the old figure is deleted, as the focus goes with it.
            const bool focused = kpis_[i]->hasFocus();
            kpiRow_->replaceWidget(kpis_[i], next[i]);
            delete kpis_[i];
            // A refresh or another period leaves the keyboard on the figure it was on.
            if (focused) {
                // Shown right away, because a widget still hidden cannot take the keyboard yet.
                next[i]->show();
                next[i]->setFocus(Qt::OtherFocusReason);
            }
        } else {
            kpiRow_->addWidget(next[i], 1);
        }
        kpis_[i] = next[i];
    }
    // First on the page for the keyboard too, though they are made after the chart and the apps.
    QWidget::setTabOrder(this, kpis_[0]);
    // Each call puts a figure right after the one before it, so the chain has to be built from
    // first to last.
    for (std::size_t i = 1; i < kpis_.size(); ++i)
        QWidget::setTabOrder(kpis_[i - 1], kpis_[i]);
}

void OverviewPage::showUnlinked(const Metrics& m) {
    delete unlinked_;
    unlinked_ = nullptr;
    auto* lines = new QWidget;
    auto* list = new QVBoxLayout(lines);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    auto* note =
        textLabel(tr2("AdMob'da mağaza bağlantısı olmayan uygulamalar. AdMob → Uygulama ayarları → "
                      "\"Uygulama mağazası ayrıntıları\" ile bağlanınca otomatik eşleşir.",
                      "AdMob apps without a store link. Link them in AdMob → App settings → \"App store "
                      "details\" and they match automatically."),
                  12, Theme::grey);
    note->setWordWrap(true);
    list->addWidget(note);
    int shown = 0;
    for (const auto& [id, totals] : m.unlinkedRevenue()) {
        if (totals.earnings <= 0) continue;
        auto* row = new QHBoxLayout;
        row->addWidget(textLabel(qs(m.admobName(id)), 13, Theme::text), 1);
        row->addWidget(
            textLabel(fmtMoney(m.snapshot().currency, totals.earnings), 13, Theme::text, QFont::DemiBold));
        // Joining the list gives the labels in the row their parent, `lines`, which deletes them
        // with itself.
        list->addLayout(row);
        ++shown;
    }
    if (shown == 0) {
        // No panel has taken `lines` over yet, so it is deleted here along with the note inside;
        // unlinked_ stays null.
        delete lines;
        return;
    }
    unlinked_ = new ::Panel(
        lines, tr2("PLAY UYGULAMASIYLA EŞLEŞMEYEN ADMOB GELİRİ", "ADMOB REVENUE NOT MATCHED TO A STORE APP"));
    unlinked_->setObjectName(QStringLiteral("unlinkedRevenue"));
    // Placed relative to the table, so it sits right below it whether or not the setup card has
    // shifted the positions.
    column()->insertWidget(column()->indexOf(table_) + 1, unlinked_);
}
