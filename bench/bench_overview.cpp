// A dashboard of 300 sandbox apps, and a studio's account of 1,000 apps with 500,000 reviews (the second
// argument). Switching the period: the shell builds new figures and the sidebar, top bar and overview show
// them, painted once, in the cards and in the table view. Scrolling: one wheel step of the overview (cards,
// table) and of the sidebar's list, painted.
//
// Targets: < 50 ms per switch; a scroll step well inside one 60 Hz frame (16 ms).

#include "core/l10n.h"
#include "generated_snapshot.h"
#include "ui/Named.h"
#include "ui/SandboxDashboard.h"
#include "ui/StateController.h"
#include "ui/overview/AppTable.h"
#include "ui/overview/OverviewPage.h"
#include "ui/shell/Shell.h"

#include "summary.h"
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kApps = 300;

SandboxDashboard& dashboard() {
    static SandboxDashboard* d = [] {
        auto* made = new SandboxDashboard(kApps, R"({"buckets":["pubsite_prod_111","pubsite_prod_222"]})");
        made->start();
        return made;
    }();
    return *d;
}

StateController& studio() {
    static StateController* c = [] {
        auto* made = new StateController;
        made->set({.phase = Phase::ready, .snapshot = generated::snapshot(generated::kStudio)});
        return made;
    }();
    return *c;
}

// The dashboard of the benchmark's second argument: 0 the sandbox's, 1 the studio's.
DashboardController& account(const benchmark::State& state) {
    return state.range(1) == 1 ? static_cast<DashboardController&>(studio()) : *dashboard().controller;
}

const char* accountName(const benchmark::State& state) {
    return state.range(1) == 1 ? "studio" : "sandbox";
}

void BM_SwitchPeriod(benchmark::State& state) {
    const bool cards = state.range(0) == 1;
    DashboardController& controller = account(state);
    if (state.range(1) == 0 &&
        (!controller.state().snapshot || controller.state().snapshot->apps.size() != kApps)) {
        state.SkipWithError("the sandbox refresh did not give every app");
        return;
    }
    Shell shell(controller);
    shell.resize(1440, 900);
    shell.show();
    named<AppTable>(shell, "appTable")->setCardsView(cards);
    QApplication::processEvents();

    const auto periods = Range::all();
    std::size_t next = 0;
    for (auto _ : state) {
        next = (next + 1) % periods.size();
        shell.setPeriod(periods[next]);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        shell.repaint();
    }
    state.SetLabel(std::string(cards ? "cards, " : "table, ") + accountName(state));
}
BENCHMARK(BM_SwitchPeriod)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Steps a scroll bar back and forth over its whole range, painting after each step.
void scrollThrough(benchmark::State& state, QWidget& painted, QScrollBar& bar) {
    const int step = 3 * 40;
    int direction = 1;
    for (auto _ : state) {
        if (bar.value() + direction * step > bar.maximum() || bar.value() + direction * step < 0)
            direction = -direction;
        bar.setValue(bar.value() + direction * step);
        painted.repaint();
    }
}

void BM_ScrollOverview(benchmark::State& state) {
    const bool cards = state.range(0) == 1;
    Shell shell(account(state));
    shell.resize(1440, 900);
    shell.show();
    named<AppTable>(shell, "appTable")->setCardsView(cards);
    QApplication::processEvents();
    scrollThrough(state, shell, *named<OverviewPage>(shell, "overview")->verticalScrollBar());
    state.SetLabel(std::string(cards ? "cards, " : "table, ") + accountName(state));
}
BENCHMARK(BM_ScrollOverview)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollSidebar(benchmark::State& state) {
    Shell shell(account(state));
    shell.resize(1440, 900);
    shell.show();
    named<QLineEdit>(shell, "appSearch")->setText(QStringLiteral("e")); // every group open
    QApplication::processEvents();
    scrollThrough(state, shell, *named<QListView>(shell, "appList")->verticalScrollBar());
    state.SetLabel(accountName(state));
}
BENCHMARK(BM_ScrollSidebar)->ArgsProduct({{0}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    L10n::setLang(AppLang::en);
    benchmark::Initialize(&argc, argv);
    summary::Reporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    for (const auto& [arg, who] : {std::pair("0", "300 apps"), std::pair("1", "studio of 1,000 apps")}) {
        const std::string a = arg, w = who;
        r.below("BM_SwitchPeriod/1/" + a + "/real_time", "overview period switch, " + w + ", cards", 50);
        r.below("BM_SwitchPeriod/0/" + a + "/real_time", "overview period switch, " + w + ", table", 50);
        r.below("BM_ScrollOverview/1/" + a + "/real_time", "overview scroll step, " + w + ", cards", 16);
        r.below("BM_ScrollOverview/0/" + a + "/real_time", "overview scroll step, " + w + ", table", 16);
        r.below("BM_ScrollSidebar/0/" + a + "/real_time", "sidebar scroll step, " + w, 16);
    }
    return 0;
}
