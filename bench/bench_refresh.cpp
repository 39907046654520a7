// A refresh of 200 apps against the sandbox with 20 ms of latency on every request, against the bound that
// four parallel per-app chains allow; and parsing one country report of 250 countries over 90 days.
//
// Targets: refresh <= 1.05 x bound; country report parse < 5 ms.

#include "auth/Auth.h"
#include "google/InstallReports.h"
#include "refresh/Repository.h"
#include "sandbox/Sandbox.h"
#include "sandbox/SandboxData.h"
#include "summary.h"
#include "support/ControllerServices.h"
#include "support/TaskWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr int kApps = 200;

// Requests naming the package in their path: the package followed by a separator or the end.
int requestsOf(const std::string& package, const std::map<std::string, int>& counts) {
    int n = 0;
    for (const auto& [path, count] : counts)
        for (auto at = path.find(package); at != std::string::npos; at = path.find(package, at + 1)) {
            const std::size_t end = at + package.size();
            if (end == path.size() || std::string_view("/:_?").find(path[end]) != std::string_view::npos) {
                n += count;
                break;
            }
        }
    return n;
}

// The time four workers need when each request takes the latency and nothing else: the workers start
// after the list phase and take the apps in list order, each the next one when it becomes free.
double poolBound(const Snapshot& s, const std::map<std::string, int>& counts, double storePerApp,
                 int listPhaseRequests, double latency) {
    std::array<double, 4> freeAt;
    freeAt.fill(listPhaseRequests * latency);
    for (const AppData& app : s.apps) {
        auto worker = std::min_element(freeAt.begin(), freeAt.end());
        *worker += (requestsOf(app.app.packageName, counts) + storePerApp) * latency;
    }
    return *std::max_element(freeAt.begin(), freeAt.end());
}
constexpr int kLatencyMs = 20;

void BM_Refresh200Apps(benchmark::State& state) {
    const int latencyMs = static_cast<int>(state.range(0));
    Sandbox sandbox(Sandbox::Options{.apps = kApps, .autoApprove = true, .latencyMs = latencyMs});
    sandbox.start();
    QTemporaryDir dir;
    LocalFiles files(dir.path());
    files.writeNow("endpoints.json", sandbox.endpointsJson());
    files.writeNow("settings.json", R"({"buckets":["pubsite_prod_111","pubsite_prod_222"]})");
    Wiring wiring = testWiring(files);
    wiring.wait = {}; // a benchmark waits for real, as the app does
    const DashboardServices services = wireServices(std::move(wiring));
    await(services.auth->importClientJson(sandbox.clientJson()));
    files.writeNow("token.json", R"({"refresh":")" + sandbox.oauth().issueRefreshToken() + R"("})");
    auto client = await(services.auth->restore());
    Repository& repo = *services.repository;

    double bound = 0;
    for (auto _ : state) {
        sandbox.requests().reset();
        const auto start = std::chrono::steady_clock::now();
        const Snapshot s = await(repo.refresh(*client, std::nullopt));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (s.apps.size() != kApps) state.SkipWithError("apps missing");
        // Each app's chain runs its requests one after another; four chains run side by side, each taking
        // the next app of the list as it becomes free. Before them come the app list pages, with the AdMob
        // fetch alongside.
        const int admob = sandbox.requests().countUnder("/v1/accounts");
        const int listPages = sandbox.requests().count("/v1beta1/apps:search");
        const int storePages = sandbox.requests().countUnder("/store/");
        const int total = sandbox.requests().countUnder("/v1beta1/") +
                          sandbox.requests().countUnder("/androidpublisher/") +
                          sandbox.requests().countUnder("/storage/") + storePages + admob;
        const std::map<std::string, int> counts = sandbox.requests().counts();
        bound =
            poolBound(s, counts, double(storePages) / kApps, std::max(listPages, admob), latencyMs / 1000.0);
        state.counters["bound_s"] = bound;
        state.counters["requests"] = total;
        // Requests the bound leaves out; anything but zero means the bound is too low.
        int attributed = listPages + admob + storePages;
        for (const AppData& app : s.apps)
            attributed += requestsOf(app.app.packageName, counts);
        state.counters["unattributed"] = total - attributed;
        if (bound > 0) state.counters["ratio"] = seconds / bound;
    }
    client->close();
}
// Without latency the figure is the cost of the work itself, client and sandbox together.
BENCHMARK(BM_Refresh200Apps)
    ->Arg(kLatencyMs)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_ParseCountryReport(benchmark::State& state) {
    // 250 countries x 90 days, as Play writes it: UTF-16LE with a byte order mark.
    std::string csv = "Date,Package Name,Country,Daily Device Installs,Daily Device Uninstalls,"
                      "Daily Device Upgrades,Total User Installs,Daily User Installs,Daily User Uninstalls,"
                      "Active Device Installs\n";
    const QDate first(2025, 1, 1);
    for (int d = 0; d < 90; ++d)
        for (int c = 0; c < 250; ++c) {
            const QDate day = first.addDays(d);
            csv += day.toString(Qt::ISODate).toStdString() + ",com.example.notes," + char('A' + c / 26 % 26) +
                   char('A' + c % 26) + "," + std::to_string((c * 7 + d) % 50) + ",1,2,3000,4,5," +
                   std::to_string(1000 + c) + "\n";
        }
    const std::string bytes = sandbox::utf16le(csv);
    for (auto _ : state) {
        auto rows = parseCountryCsv(bytes, first, first.addDays(89));
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseCountryReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    summary::Reporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    if (const std::string name =
            "BM_Refresh200Apps/" + std::to_string(kLatencyMs) + "/iterations:1/manual_time";
        r.ran(name)) {
        const double ratio = r.counter(name, "ratio");
        summary::check("refresh of 200 apps at 20 ms / pool-of-four bound", ratio, "x", "<= 1.05x",
                       ratio <= 1.05);
    }
    r.below("BM_ParseCountryReport", "country report parse, 250 countries x 90 days", 5);
    return 0;
}
