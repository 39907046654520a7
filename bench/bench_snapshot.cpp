// Loading and saving `snapshot.json` at the size of a busy account, against plain simdjson parsing.
//
// Targets: load (read file + build records) <= 5x a simdjson DOM parse of the same text; save
// (serialize + durable write) >= 300 MB/s; peak memory added while loading <= 1.5x the file size; the longest
// time the UI thread's event loop waits while a save runs (it writes on a thread of its own) < 16 ms.

#include "generated_snapshot.h"
#include "refresh/Repository.h"
#include "store/LocalFiles.h"
#include "store/SnapshotFile.h"
#include "store/SnapshotJson.h"
#include "summary.h"
#include "support/TaskWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#if defined(__linux__)
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const QString kName = QStringLiteral("snapshot.json");

struct Fixture {
    QString dir;
    Snapshot snapshot;
    std::string text; // as read back by LocalFiles, so it carries simdjson's padding
    LocalFiles files() const { return LocalFiles(dir); }
};
Fixture* fixture = nullptr;

// ---- peak memory of one load, Linux only ----

struct MemoryReport {
    bool ok = false;
    long rssBeforeKb = 0, hwmKb = 0, rssAfterKb = 0;
    double seconds = 0;
};

#if defined(__linux__)

long statusKb(const char* field) {
    char buf[4096];
    const int fd = ::open("/proc/self/status", O_RDONLY);
    if (fd < 0) return -1;
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return -1;
    buf[n] = '\0';
    const char* p = std::strstr(buf, field);
    return p ? std::strtol(p + std::strlen(field) + 1, nullptr, 10) : -1;
}

// Sets VmHWM back to the current VmRSS.
bool resetPeak() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

MemoryReport measure(const QString& dir, bool buildRecords) {
    MemoryReport r;
    if (!resetPeak()) return r;
    r.rssBeforeKb = statusKb("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    std::optional<Snapshot> snapshot;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    std::string text;
    if (buildRecords) {
        snapshot = readSnapshotFile(LocalFiles(dir), kName).snapshot;
        r.ok = snapshot.has_value();
    } else {
        text = LocalFiles(dir).readNow(kName);
        r.ok = !parser.parse(text).get(root);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Read while the records (or the DOM) are alive: they count towards the peak.
    r.hwmKb = statusKb("VmHWM:");
    r.rssAfterKb = statusKb("VmRSS:");
    r.ok = r.ok && r.hwmKb > 0 && r.rssAfterKb > 0;
    benchmark::DoNotOptimize(snapshot);
    benchmark::DoNotOptimize(root);
    return r;
}

// A child forked before anything is generated, so its heap holds only what one load makes. It waits for
// the directory of the file, ended by a newline (not by end of file: later children hold copies of the
// pipe), loads it once and sends back a MemoryReport.
struct Child {
    pid_t pid = -1;
    int go = -1;
    int result = -1;
};

Child forkMeasurer(bool buildRecords) {
    int goPipe[2], resultPipe[2];
    if (::pipe(goPipe) || ::pipe(resultPipe)) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(goPipe[1]);
        ::close(resultPipe[0]);
        std::string dir;
        char c = 0;
        while (::read(goPipe[0], &c, 1) == 1 && c != '\n')
            dir += c;
        MemoryReport r;
        if (c == '\n' && !dir.empty()) r = measure(QString::fromStdString(dir), buildRecords);
        (void)!::write(resultPipe[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(goPipe[0]);
    ::close(resultPipe[1]);
    if (pid < 0) {
        ::close(goPipe[1]);
        ::close(resultPipe[0]);
        return {};
    }
    return {pid, goPipe[1], resultPipe[0]};
}

MemoryReport runMeasurer(const Child& c, const QString& dir) {
    MemoryReport r;
    if (c.pid < 0) return r;
    const std::string path = dir.toStdString() + '\n';
    (void)!::write(c.go, path.data(), path.size());
    ::close(c.go);
    if (::read(c.result, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r.ok = false;
    ::close(c.result);
    ::waitpid(c.pid, nullptr, 0);
    return r;
}

#else

struct Child {};
Child forkMeasurer(bool) {
    return {};
}
MemoryReport runMeasurer(const Child&, const QString&) {
    return {};
}
#endif

// ---- benchmarks ----

// A fresh parser per iteration from the padded text, as `SnapshotJson::read` does.
void BM_SimdjsonParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (parser.parse(fixture->text).get(root)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture->text.size()));
}

// One parser kept across iterations, its buffers already allocated: what simdjson itself can reach.
void BM_SimdjsonParseReused(benchmark::State& state) {
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(fixture->text).get(root)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture->text.size()));
}

// Start-up: read the file and build every record, as the app does. Dropping the records is not timed.
void BM_Load(benchmark::State& state) {
    const LocalFiles files = fixture->files();
    for (auto _ : state) {
        auto snapshot = readSnapshotFile(files, kName).snapshot;
        if (!snapshot) state.SkipWithError("load failed");
        state.PauseTiming();
        snapshot.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture->text.size()));
}

// Records from text already in memory: separates the file read from the JSON work.
void BM_ReadRecords(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string text;
        text.reserve(fixture->text.size() + simdjson::SIMDJSON_PADDING);
        text = fixture->text;
        state.ResumeTiming();
        auto snapshot = SnapshotJson::read(std::move(text));
        if (!snapshot) state.SkipWithError("read failed");
        state.PauseTiming();
        snapshot.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture->text.size()));
}

void BM_Serialize(benchmark::State& state) {
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::string text = SnapshotJson::write(fixture->snapshot);
        bytes += static_cast<std::int64_t>(text.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(bytes);
}

// Serialize plus the durable write (temp file, fsync, rename) the app does after every refresh.
void BM_Save(benchmark::State& state) {
    const Repository repository(fixture->files(), nullptr);
    for (auto _ : state)
        await(repository.saveSnapshot(fixture->snapshot));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture->text.size()));
}

// Not a target: the cost of memory the process has not touched before, to read the figures above by.
// Every buffer the size of the file pays it once. A desktop takes a few milliseconds here; some virtual
// machines take far longer to hand out fresh pages.
void BM_FreshBuffer(benchmark::State& state) {
    for (auto _ : state) {
        std::string buffer(fixture->text.size(), ' ');
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fixture->text.size()));
}

// Loads take about a second here: a longer minimum gives several iterations per figure.
constexpr double kMinTime = 2.0;
BENCHMARK(BM_SimdjsonParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinTime);
BENCHMARK(BM_SimdjsonParseReused)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinTime);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinTime);
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinTime);
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinTime);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinTime);
BENCHMARK(BM_FreshBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(kMinTime);

void printMemory(const char* what, const MemoryReport& m, double fileBytes) {
    if (!m.ok) {
        std::printf("%s: not measured (needs Linux /proc)\n", what);
        return;
    }
    const double peak = (m.hwmKb - m.rssBeforeKb) * 1024.0;
    const double kept = (m.rssAfterKb - m.rssBeforeKb) * 1024.0;
    std::printf(
        "%s: peak +%.1f MB = %.2fx file, retained +%.1f MB = %.2fx file; %.0f ms in a fresh process\n", what,
        peak / 1e6, peak / fileBytes, kept / 1e6, kept / fileBytes, m.seconds * 1e3);
}

// The longest gap between two turns of the UI thread's event loop while a save runs, over a few saves; the
// call that starts the save counts as part of the first gap.
double longestStallMs(int saves) {
    const Repository repository(fixture->files(), nullptr);
    qint64 longest = 0;
    for (int i = 0; i < saves; ++i) {
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTurn.nsecsElapsed());
            sinceTurn.restart();
        });
        turns.start();
        sinceTurn.start();
        await(repository.saveSnapshot(fixture->snapshot));
        longest = std::max(longest, sinceTurn.nsecsElapsed());
    }
    return static_cast<double>(longest) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything is generated, so the measuring children start with an empty heap.
    const Child parseChild = forkMeasurer(false);
    const Child loadChild = forkMeasurer(true);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QCoreApplication app(argc, argv);

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_snapshot-XXXXXX"));
    if (!dir.isValid()) return 1;
    Fixture f;
    f.dir = dir.path();
    fixture = &f;

    const auto g0 = std::chrono::steady_clock::now();
    f.snapshot = generated::snapshot();
    f.files().writeNow(kName, SnapshotJson::write(f.snapshot));
    f.text = f.files().readNow(kName);
    const double fileBytes = static_cast<double>(f.text.size());
    std::size_t reviews = 0;
    for (const auto& a : f.snapshot.apps)
        reviews += a.reviews.size();
    std::printf(
        "snapshot.json: %.0f bytes (%.1f MB); %zu apps, %zu reviews, %zu revenue rows; made in %.1f s\n",
        fileBytes, fileBytes / 1e6, f.snapshot.apps.size(), reviews, f.snapshot.revenue.size(),
        std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count());
    {
        const auto back = SnapshotJson::read(f.text);
        std::printf("read back: %s\n", !back ? "FAILED" : *back == f.snapshot ? "equal" : "DIFFERS");
    }

    const MemoryReport parseMem = runMeasurer(parseChild, f.dir);
    const MemoryReport loadMem = runMeasurer(loadChild, f.dir);
    printMemory("simdjson parse (file + DOM)", parseMem, fileBytes);
    printMemory("load (file + records)", loadMem, fileBytes);
    std::fflush(stdout);

    summary::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double parse = reporter.mean("BM_SimdjsonParseOnly/min_time:2.000/real_time");
    const double load = reporter.mean("BM_Load/min_time:2.000/real_time");
    const double save = reporter.mean("BM_Save/min_time:2.000/real_time");
    const double serialize = reporter.mean("BM_Serialize/min_time:2.000/real_time");
    const double fresh = reporter.mean("BM_FreshBuffer/min_time:2.000/real_time");
    const double mb = fileBytes / 1e6;
    std::printf("\nsummary (means; file %.1f MB)\n", mb);
    if (parse > 0 && load > 0)
        summary::check("snapshot load / simdjson parse", load / parse, "x", "<= 5x", load / parse <= 5);
    if (save > 0) summary::check("snapshot save", mb / save, "MB/s", ">= 300 MB/s", mb / save >= 300);
    if (serialize > 0) std::printf("  serialize alone: %.0f MB/s\n", mb / serialize);
    if (loadMem.ok) {
        const double peak = (loadMem.hwmKb - loadMem.rssBeforeKb) * 1024.0 / fileBytes;
        summary::check("snapshot load peak memory / file", peak, "x", "<= 1.5x", peak <= 1.5);
    }
    if (fresh > 0)
        std::printf("  fresh memory on this machine: %.0f ms per file-sized buffer (%.2f ms/MB)\n",
                    fresh * 1e3, fresh * 1e3 / mb);
    const double stall = longestStallMs(5);
    summary::check("longest UI-thread stall while saving", stall, "ms", "< 16 ms", stall < 16);
    return 0;
}
