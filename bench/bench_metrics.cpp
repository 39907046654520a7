// Every figure the overview shows, for 200 apps with 90 days of installs, vitals and AdMob rows and 100,000
// reviews: the Metrics built anew as on each redraw, the headline figures, the daily earnings, the unmatched
// AdMob earnings and every figure of each app's table row and card.
//
// Target: < 2 ms per overview, for every period.

#include "generated_snapshot.h"
#include "present/Metrics.h"
#include "summary.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::shared_ptr<const Snapshot> snapshot() {
    static const auto s = std::make_shared<const Snapshot>(generated::snapshot());
    return s;
}

// Marks on a few apps, as a user would have them.
OrderedMap<AppStatus> overrides(const Snapshot& s) {
    OrderedMap<AppStatus> marks;
    for (size_t i = 0; i < s.apps.size(); i += 20)
        marks.emplace_back(s.apps[i].app.packageName, AppStatus::rejected);
    return marks;
}

void BM_OverviewFigures(benchmark::State& state) {
    const auto s = snapshot();
    const auto marks = overrides(*s);
    const Range range = Range::all()[static_cast<size_t>(state.range(0))];
    const Metrics::Clock clock = [] { return DateTime::localFromWall(generated::kToday, 14, 0, 0); };
    for (auto _ : state) {
        const Metrics m(s, range, marks, clock);
        // Headline figures, chart and unmatched earnings.
        benchmark::DoNotOptimize(m.totals());
        benchmark::DoNotOptimize(m.previousTotals());
        benchmark::DoNotOptimize(m.dailyEarnings());
        benchmark::DoNotOptimize(m.unlinkedRevenue());
        std::int64_t installs = 0;
        for (const auto& app : m.snapshot().apps)
            installs += m.installSum(app);
        benchmark::DoNotOptimize(installs);
        // One table row or card per app.
        for (const auto& app : m.snapshot().apps) {
            benchmark::DoNotOptimize(m.status(app));
            benchmark::DoNotOptimize(m.revenueFor(app.app.packageName));
            benchmark::DoNotOptimize(m.installSum(app));
            benchmark::DoNotOptimize(m.activeDevices(app));
            benchmark::DoNotOptimize(m.crashRate(app));
            benchmark::DoNotOptimize(m.anrRate(app));
            benchmark::DoNotOptimize(m.avgStars(app));
            benchmark::DoNotOptimize(m.latestRelease(app));
        }
    }
    state.SetLabel(range.label());
}
BENCHMARK(BM_OverviewFigures)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    summary::Reporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    for (int period = 0; period <= 2; ++period)
        r.below("BM_OverviewFigures/" + std::to_string(period) + "/real_time",
                "overview figures, 200 apps, period " + std::to_string(period), 2);
    return 0;
}
