// Start-up as a person sees it: real processes, each timed from its spawn to its first painted frame (the
// first-frame probe says so on standard output): the built host showing the dashboard over the generated
// cached snapshot, and a baseline started the same way (a copy of the host loading a module linked against
// the same libraries as the app's, showing one line of text), taken in turns so both see the same load. Peak
// memory is the dashboard process's maximum resident set until it has read the whole snapshot, and that less
// the baseline's. Over the busy account of the other benchmarks (argument 0) and a studio's of 1,000 apps
// with 500,000 reviews (argument 1), each in a data folder of its own.
//
// Offscreen and without a session bus unless QT_QPA_PLATFORM and DBUS_SESSION_BUS_ADDRESS say otherwise, so
// `dbus-run-session -- scripts/with-keyring.sh` with DISPLAY and QT_QPA_PLATFORM=xcb measures a desktop's
// start.
//
// Targets: dashboard / baseline <= 2x (medians of 15 starts each: on a virtual machine single starts vary by
// a quarter); the dashboard's peak memory <= 2x the snapshot's size.

#include "generated_snapshot.h"
#include "refresh/Repository.h"
#include "store/LocalFiles.h"
#include "summary.h"
#include "support/TaskWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Start {
    bool ok = false;
    double seconds = 0;
    double peakBytes = 0;
};

// Runs `program` until it reports its first frame and exits.
Start startUntilFirstFrame(const char* program) {
    Start s;
    int out[2];
    if (::pipe2(out, O_CLOEXEC)) return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = -1;
    const auto t0 = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string said;
    char buf[256];
    ssize_t n = 0;
    while (spawned == 0 && said.find("first frame\n") == std::string::npos &&
           (n = ::read(out[0], buf, sizeof buf)) > 0)
        said.append(buf, static_cast<size_t>(n));
    const auto t1 = std::chrono::steady_clock::now();
    ::close(out[0]);
    if (spawned != 0) return s;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    s.ok = said.find("first frame\n") != std::string::npos && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    s.seconds = std::chrono::duration<double>(t1 - t0).count();
    s.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Per account: its home folder (data and cache inside) and the size of its snapshot.
struct Account {
    std::string home;
    double snapshotBytes = 0;
    const char* name;
};
Account accounts[2] = {{{}, 0, "busy account"}, {{}, 0, "studio of 1,000 apps"}};

void BM_StartUp(benchmark::State& state) {
    const Account& account = accounts[state.range(0)];
    const double snapshotBytes = account.snapshotBytes;
    // Both programs start alike, with the account's private data and cache folder.
    ::setenv("XDG_DATA_HOME", (account.home + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (account.home + "/cache").c_str(), 1);
    std::vector<double> baseline, dashboard, peak, baselinePeak;
    for (auto _ : state) {
        const Start e = startUntilFirstFrame(BASELINE_BINARY);
        const Start d = startUntilFirstFrame(APP_BINARY);
        if (!e.ok || !d.ok) {
            state.SkipWithError(!e.ok ? "the baseline did not paint" : "the dashboard did not paint");
            return;
        }
        baseline.push_back(e.seconds);
        dashboard.push_back(d.seconds);
        peak.push_back(d.peakBytes);
        baselinePeak.push_back(e.peakBytes);
        state.SetIterationTime(d.seconds);
    }
    const double ratio = median(dashboard) / median(baseline);
    const double memory = median(peak) / snapshotBytes;
    const double added = (median(peak) - median(baselinePeak)) / snapshotBytes;
    state.counters["baseline_ms"] = median(baseline) * 1e3;
    state.counters["dashboard_ms"] = median(dashboard) * 1e3;
    state.counters["ratio"] = ratio;
    state.counters["peak_MB"] = median(peak) / 1e6;
    state.counters["peak_per_snapshot"] = memory;
    state.counters["added_per_snapshot"] = added;
    std::printf(
        "start-up: dashboard %.0f ms / baseline %.0f ms; peak memory %.0f MB, %.2fx the snapshot over "
        "the baseline's\n",
        median(dashboard) * 1e3, median(baseline) * 1e3, median(peak) / 1e6, added);
    summary::check(std::string("start-up first frame / baseline, ") + account.name, ratio, "x", "<= 2x",
                   ratio <= 2);
    summary::check(std::string("start-up peak memory / snapshot, ") + account.name, memory, "x", "<= 2x",
                   memory <= 2);
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// A signed-in data folder whose servers, images' included, refuse at once: nothing waits on the network or
// leaves the machine, and the dashboard shows the cached snapshot.
void writeDataFolder(const QString& dataDir, generated::Size size) {
    const LocalFiles files(dataDir);
    Snapshot snapshot = generated::snapshot(size);
    std::vector<AppData> apps = snapshot.apps.items();
    for (AppData& a : apps) {
        a.iconUrl = "http://127.0.0.1:9/icon/" + a.app.packageName;
        if (a.featureUrl) a.featureUrl = "http://127.0.0.1:9/feature/" + a.app.packageName;
    }
    snapshot.apps = std::move(apps);
    // Saved as a refresh saves it, with the preview beside it.
    await(Repository(files, nullptr).saveSnapshot(snapshot));
    files.writeNow(QStringLiteral("client.json"), R"({"id":"bench","secret":"bench"})");
    files.writeNow(QStringLiteral("token.json"), R"({"refresh":"bench"})");
    files.writeNow(QStringLiteral("endpoints.json"),
                   R"({"googleToken":"https://127.0.0.1:9/token","productSite":"https://127.0.0.1:9"})");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/bench_startup-XXXXXX"));
    if (!home.isValid()) return 1;
    // `--keep` leaves the folder for a look at the start by hand (XDG_DATA_HOME=<folder>/account0/data, the
    // studio's in account1).
    const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
    if (keep) {
        home.setAutoRemove(false);
        std::printf("data folder: %s\n", qPrintable(home.path()));
    }
    const generated::Size sizes[2] = {{}, generated::kStudio};
    for (int i = 0; i < 2; ++i) {
        accounts[i].home = (home.path() + QStringLiteral("/account%1").arg(i)).toStdString();
        const QString dataDir =
            QString::fromStdString(accounts[i].home) + QStringLiteral("/data/Tallymere/Tallymere");
        QDir().mkpath(dataDir);
        // Made in a child: a started process's peak memory counts from the peak of the process that spawned
        // it.
        const pid_t maker = ::fork();
        if (maker == 0) {
            writeDataFolder(dataDir, sizes[i]);
            ::_exit(0);
        }
        int made = -1;
        if (maker < 0 || ::waitpid(maker, &made, 0) != maker || made != 0) return 1;
        accounts[i].snapshotBytes =
            static_cast<double>(QFileInfo(dataDir + QStringLiteral("/snapshot.json")).size());
        std::printf("%s: snapshot.json %.1f MB\n", accounts[i].name, accounts[i].snapshotBytes / 1e6);
    }
    if (keep) return 0;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string root = home.path().toStdString();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The time runs to the first frame; the dashboard then reads the whole snapshot behind its preview before
    // it ends, so its peak memory is that of the whole start.
    ::setenv("TALLYMERE_EXIT_AT_FIRST_FRAME", "settled", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + "/no-bus").c_str(), 0);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
