// One app with 50,000 stored reviews, beside a few small ones, on the screens themselves. Opening the
// reviews tab of a fresh page to its first painted frame; changing the star filter, painted; one wheel step
// of the reviews list, painted; switching between apps in the sidebar with the app page open, painted. The
// memory the reviews tab holds above the snapshot, once every review was laid out, is the `tab_MB` counter.
//
// Targets: < 50 ms to open the tab, < 50 ms per filter change, < 16 ms per scroll step, < 50 ms per app
// switch; < 50 MB for the tab.

#include "busy_app.h"
#include "core/l10n.h"
#include "summary.h"
#include "ui/Named.h"
#include "ui/app/AppPage.h"
#include "ui/app/ReviewsTab.h"
#include "ui/shell/Shell.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

namespace {

using busy::controller;
using busy::kBig;
using busy::paintNow;

// Resident memory of the process in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096;
}

struct Window {
    Shell shell{controller()};
    Window() {
        shell.resize(1440, 900);
        shell.show();
        QApplication::processEvents();
    }
    AppPage& open(const std::string& id) {
        shell.open(id);
        return *named<AppPage>(shell, "appPage");
    }
};

void BM_OpenReviewsTab(benchmark::State& state) {
    Window w;
    double tabBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.open("com.bench.small1");
        AppPage& page = w.open(kBig);
        paintNow(w.shell);
        const double before = residentBytes();
        state.ResumeTiming();
        page.tabs()->setCurrentIndex(AppPage::reviews);
        paintNow(w.shell);
        state.PauseTiming();
        if (tabBytes == 0) {
            // Every review laid out once: the height cache full, the list's positions all known.
            QListView* list = page.reviewsTab()->list();
            list->setLayoutMode(QListView::SinglePass);
            list->doItemsLayout();
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            paintNow(w.shell);
            tabBytes = residentBytes() - before;
        }
        state.ResumeTiming();
    }
    state.counters["tab_MB"] = tabBytes / 1e6;
}
BENCHMARK(BM_OpenReviewsTab)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChangeStarFilter(benchmark::State& state) {
    Window w;
    AppPage& page = w.open(kBig);
    page.tabs()->setCurrentIndex(AppPage::reviews);
    paintNow(w.shell);
    ReviewsTab& tab = *page.reviewsTab();
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % 6;
        tab.setStarFilter(next == 0 ? std::nullopt : std::optional<int>(next));
        paintNow(w.shell);
    }
}
BENCHMARK(BM_ChangeStarFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollReviews(benchmark::State& state) {
    Window w;
    AppPage& page = w.open(kBig);
    page.tabs()->setCurrentIndex(AppPage::reviews);
    paintNow(w.shell);
    QListView& list = *page.reviewsTab()->list();
    QScrollBar& bar = *list.verticalScrollBar();
    const int step = 3 * bar.singleStep();
    // Arg 1: the whole window painted after each step; 0: the list alone, as a scroll repaints it.
    QWidget& painted = state.range(0) == 1 ? static_cast<QWidget&>(w.shell) : *list.viewport();
    for (auto _ : state) {
        // Downwards, as a reader goes; the batches still being laid out keep arriving meanwhile.
        if (bar.value() + step > bar.maximum()) bar.setValue(0);
        bar.setValue(bar.value() + step);
        paintNow(painted);
    }
    state.SetLabel(state.range(0) == 1 ? "window" : "list");
}
BENCHMARK(BM_ScrollReviews)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwitchApps(benchmark::State& state) {
    Window w;
    const std::string ids[] = {kBig, "com.bench.small1", "com.bench.small2", "com.bench.small3"};
    w.open(ids[0]);
    paintNow(w.shell);
    std::size_t next = 0;
    for (auto _ : state) {
        next = (next + 1) % std::size(ids);
        w.open(ids[next]);
        paintNow(w.shell);
    }
}
BENCHMARK(BM_SwitchApps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    L10n::setLang(AppLang::en);
    controller();
    benchmark::Initialize(&argc, argv);
    summary::Reporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    r.below("BM_OpenReviewsTab/real_time", "reviews tab opened, 50,000 reviews", 50);
    if (r.ran("BM_OpenReviewsTab/real_time")) {
        const double mb = r.counter("BM_OpenReviewsTab/real_time", "tab_MB");
        summary::check("reviews tab memory, 50,000 reviews", mb, "MB", "< 50 MB", mb < 50);
    }
    r.below("BM_ChangeStarFilter/real_time", "reviews tab star filter", 50);
    r.below("BM_ScrollReviews/1/real_time", "reviews tab scroll step, window painted", 16);
    r.below("BM_ScrollReviews/0/real_time", "reviews tab scroll step, list painted", 16);
    r.below("BM_SwitchApps/real_time", "app switch with the app page open", 50);
    return 0;
}
