// The review workbench on the screens themselves. Search: one keystroke typed into (or deleted from) the
// search field, to the repainted list, over 50,000 reviews of one app (its reviews tab) and over every review
// of the generated benchmark snapshot (the inbox). The inbox: opened to its first painted frame, a change of
// filter or order painted, one wheel step painted. Memory: what the search indexes keep, against the bytes of
// the texts, replies and authors they cover, for the benchmark snapshot and for a corpus with a large
// vocabulary (`index_share` is the fraction), and the lookup alone of one-letter queries in the latter.
//
// Targets: < 30 ms per keystroke; < 50 ms to the inbox's first frame; < 30 ms per filter or order change;
// < 16 ms per scroll step; the indexes at most half the texts' size.

#include "busy_app.h"
#include "core/l10n.h"
#include "present/ReviewSearch.h"
#include "summary.h"
#include "ui/Named.h"
#include "ui/app/AppPage.h"
#include "ui/app/ReviewsTab.h"
#include "ui/reviews/ReviewInbox.h"
#include "ui/reviews/ReviewList.h"
#include "ui/reviews/ReviewModel.h"
#include "ui/shell/Shell.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTabWidget>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using busy::kBig;
using busy::paintNow;

StateController& everyApp() {
    static StateController* c = [] {
        auto* made = new StateController;
        made->set({.phase = Phase::ready, .snapshot = generated::snapshot()});
        return made;
    }();
    return *c;
}

struct Window {
    Shell shell;
    explicit Window(DashboardController& c) : shell(c) {
        shell.resize(1440, 900);
        shell.show();
        QApplication::processEvents();
    }
    ReviewList& inbox() {
        named<QAbstractButton>(shell, "inboxItem")->click();
        return *named<ReviewInbox>(shell, "inbox")->reviews();
    }
    ReviewList& tab() {
        shell.open(kBig);
        AppPage& page = *named<AppPage>(shell, "appPage");
        page.tabs()->setCurrentIndex(AppPage::reviews);
        return *page.reviewsTab()->reviews();
    }
};

// Waits, untimed, until the search indexes are built.
bool indexed(ReviewList& list) {
    list.searchField()->setText(QStringLiteral("a"));
    QElapsedTimer clock;
    clock.start();
    while (list.model().searching() && clock.elapsed() < 120'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    list.searchField()->clear();
    return !list.model().searching();
}

// Types "crash", then deletes it again, one keystroke per iteration.
void keystrokes(benchmark::State& state, Window& w, ReviewList& list) {
    paintNow(w.shell);
    if (!indexed(list)) {
        state.SkipWithError("the search indexes were not built");
        return;
    }
    const QString word = QStringLiteral("crash");
    int step = 0;
    for (auto _ : state) {
        const int at = step % (2 * word.size());
        if (at < word.size())
            list.searchField()->insert(word.mid(at, 1));
        else
            list.searchField()->backspace();
        ++step;
        paintNow(w.shell);
    }
}

void BM_KeystrokeAppTab(benchmark::State& state) {
    Window w(busy::controller());
    keystrokes(state, w, w.tab());
}
BENCHMARK(BM_KeystrokeAppTab)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeystrokeInbox(benchmark::State& state) {
    Window w(everyApp());
    ReviewList& list = w.inbox();
    ReviewFilter every = list.filter();
    every.answered = Answered::all;
    list.setFilter(every);
    keystrokes(state, w, list);
    state.counters["reviews"] = static_cast<double>(list.model().storedCount());
}
BENCHMARK(BM_KeystrokeInbox)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenInbox(benchmark::State& state) {
    Window w(everyApp());
    for (auto _ : state) {
        state.PauseTiming();
        w.shell.open(std::nullopt);
        paintNow(w.shell);
        state.ResumeTiming();
        w.inbox();
        paintNow(w.shell);
    }
}
BENCHMARK(BM_OpenInbox)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InboxFilterChange(benchmark::State& state) {
    Window w(everyApp());
    ReviewList& list = w.inbox();
    paintNow(w.shell);
    const ReviewFilter base = list.filter();
    int next = 0;
    for (auto _ : state) {
        ReviewFilter f = base;
        // Stars, the answer and the four orders in turn.
        switch (next++ % 6) {
        case 0:
            f.stars = 1;
            break;
        case 1:
            f.answered = Answered::all;
            break;
        case 2:
            f.sort = ReviewSort::oldest;
            break;
        case 3:
            f.sort = ReviewSort::lowest;
            f.answered = Answered::all;
            break;
        case 4:
            f.sort = ReviewSort::highest;
            break;
        default:
            break;
        }
        list.setFilter(f);
        paintNow(w.shell);
    }
}
BENCHMARK(BM_InboxFilterChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InboxScroll(benchmark::State& state) {
    Window w(everyApp());
    ReviewList& list = w.inbox();
    paintNow(w.shell);
    QScrollBar& bar = *list.list()->verticalScrollBar();
    const int step = 3 * bar.singleStep();
    for (auto _ : state) {
        if (bar.value() + step > bar.maximum()) bar.setValue(0);
        bar.setValue(bar.value() + step);
        paintNow(*list.list()->viewport());
    }
}
BENCHMARK(BM_InboxScroll)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t textBytes(const std::vector<Review>& reviews) {
    std::size_t n = 0;
    for (const Review& r : reviews)
        n += r.text().size() + r.author().size() + (r.reply() ? r.reply()->size() : 0);
    return n;
}

// Builds the index of each app's reviews, as the inbox does, and weighs it against the texts.
void weigh(benchmark::State& state, const std::vector<const std::vector<Review>*>& lists) {
    std::size_t index = 0, texts = 0;
    for (auto _ : state) {
        index = texts = 0;
        for (const auto* reviews : lists) {
            const ReviewIndex built(*reviews);
            index += built.bytes();
            texts += textBytes(*reviews);
        }
    }
    state.counters["index_MB"] = static_cast<double>(index) / 1e6;
    state.counters["texts_MB"] = static_cast<double>(texts) / 1e6;
    state.counters["index_share"] = static_cast<double>(index) / static_cast<double>(texts);
}

void BM_IndexBenchmarkSnapshot(benchmark::State& state) {
    const Snapshot& s = *everyApp().controller.state().snapshot;
    std::vector<const std::vector<Review>*> lists;
    for (const AppData& a : s.apps)
        lists.push_back(&a.reviews.items());
    weigh(state, lists);
}
BENCHMARK(BM_IndexBenchmarkSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 100,000 reviews of ten apps whose words come from a vocabulary of 200,000, Zipf-distributed as real
// language is: far more distinct words than the generated snapshot's phrases.
const std::vector<std::vector<Review>>& largeVocabulary() {
    static const std::vector<std::vector<Review>> apps = [] {
        generated::Rng rng(5);
        std::vector<std::string> vocabulary;
        for (int i = 0; i < 200'000; ++i)
            vocabulary.push_back(generated::randomToken(rng, 3 + static_cast<int>(rng.next() % 9)));
        std::vector<double> cumulative;
        double total = 0;
        for (int i = 0; i < 200'000; ++i)
            cumulative.push_back(total += 1.0 / (i + 1));
        std::vector<std::vector<Review>> out(10);
        for (int n = 0; n < 100'000; ++n) {
            ReviewFields r;
            r.author = "User " + std::to_string(rng.next() % 50'000);
            const std::size_t length = generated::reviewLength(rng);
            while (r.text.size() < length) {
                const auto word = std::lower_bound(cumulative.begin(), cumulative.end(), rng.unit() * total) -
                                  cumulative.begin();
                r.text += vocabulary[static_cast<std::size_t>(word)];
                r.text += rng.chance(0.1) ? ". " : " ";
            }
            out[static_cast<std::size_t>(n) % out.size()].push_back(std::move(r));
        }
        return out;
    }();
    return apps;
}

void BM_IndexLargeVocabulary(benchmark::State& state) {
    std::vector<const std::vector<Review>*> lists;
    for (const auto& a : largeVocabulary())
        lists.push_back(&a);
    weigh(state, lists);
}
BENCHMARK(BM_IndexLargeVocabulary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The lookup alone over every app's index of that corpus, for one-letter queries, the widest there are.
void BM_SearchLargeVocabulary(benchmark::State& state) {
    std::vector<ReviewIndex> indexes;
    for (const auto& a : largeVocabulary())
        indexes.emplace_back(a);
    const std::vector<std::vector<std::string>> queries = {searchWords("a"), searchWords("s"),
                                                           searchWords("t"), searchWords("k")};
    std::size_t next = 0, hits = 0;
    for (auto _ : state) {
        const auto& words = queries[next++ % queries.size()];
        for (const ReviewIndex& index : indexes) {
            const ReviewBits bits = index.matches(words);
            hits += bits.test(0);
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_SearchLargeVocabulary)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    L10n::setLang(AppLang::en);
    benchmark::Initialize(&argc, argv);
    summary::Reporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    r.below("BM_KeystrokeAppTab/real_time", "review search keystroke, 50,000 reviews of one app", 30);
    r.below("BM_KeystrokeInbox/real_time", "review search keystroke, inbox of 100,000 reviews", 30);
    r.below("BM_OpenInbox/real_time", "inbox first painted frame", 50);
    r.below("BM_InboxFilterChange/real_time", "inbox filter or order change", 30);
    r.below("BM_InboxScroll/real_time", "inbox scroll step", 16);
    for (const auto& [name, figure] : {std::pair("BM_IndexBenchmarkSnapshot/iterations:3/real_time",
                                                 "search index / texts, benchmark snapshot"),
                                       std::pair("BM_IndexLargeVocabulary/iterations:3/real_time",
                                                 "search index / texts, large vocabulary")})
        if (r.ran(name)) {
            const double share = r.counter(name, "index_share");
            summary::check(figure, share, "x", "<= 0.5x", share <= 0.5);
        }
    return 0;
}
