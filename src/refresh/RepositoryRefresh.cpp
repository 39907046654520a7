// One refresh: every source asked for every app, four apps at a time, into one new snapshot.
// Calls that take temporaries (labels, lambdas) are started in a statement of their own and awaited after:
// GCC 12 destroys the temporaries of a co_await expression twice.
#include "google/AdMobSource.h"
#include "google/InstallsSource.h"
#include "google/ReviewsSource.h"
#include "google/StatusSource.h"
#include "google/VitalsSource.h"
#include "refresh/Guard.h"
#include "refresh/RefreshRules.h"
#include "refresh/Repository.h"
#include "refresh/ReviewMerge.h"
#include "refresh/pooled.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Everything one refresh works with; lives while the refresh runs.
struct RefreshRun {
    const RefreshEnvironment& env;
    // Shared by the Play steps, the AdMob call and the App Store part, and read out once into the
    // snapshot after the last of them has ended.
    ErrorMap errors;
    Settings settings;
    QDate today, from;
    std::vector<AppData> previousApps;
    // Maps a package name to its position in previousApps. The positions hold because the list is
    // filled before the first app step starts and is left alone afterwards.
    std::unordered_map<std::string, size_t> previousIndex;

    // Borrowed from locals of refresh(), which sets them before the app steps start and waits for
    // those steps to end. Only installs may stay null, when no bucket is set.
    VitalsSource* vitals = nullptr;
    ReviewsSource* reviews = nullptr;
    InstallsFetcher* installs = nullptr;
    StatusSource* status = nullptr;

    template <class T>
    QCoro::Task<std::optional<T>> guarded(Source source, std::string app,
                                          std::function<QCoro::Task<T>()> call) {
        return guard<T>(errors, source, std::move(app), std::move(call), env.wait);
    }

    // Gives null for an app the last snapshot did not have; the pointer is good only while
    // previousApps is not changed.
    const AppData* previousOf(const std::string& packageName) const {
        const auto it = previousIndex.find(packageName);
        return it == previousIndex.end() ? nullptr : &previousApps[it->second];
    }

    QCoro::Task<AppData> appStep(PlayApp app);
};

// Asks the sources one after another. Where one yields nothing, that part is taken from the
// previous record, so a single failure does not cost the app its other fresh figures. A new app
// has no such record and keeps the defaults of AppData.
QCoro::Task<AppData> RefreshRun::appStep(PlayApp app) {
    const AppData* prev = previousOf(app.packageName);
    AppData out;
    out.app = app;
    const std::string pkg = app.packageName;
    const std::string& title = app.title;

    auto pageTask =
        guarded<StorePage>(Source::storePage, title, [this, pkg] { return status->storePage(pkg); });
    const std::optional<StorePage> page = co_await pageTask;
    // Three answers: live, not live, or empty when the page could not be read or did not tell.
    // Empty must not be taken for not live, or a network failure would change the status.
    const std::optional<bool> storeLive = page ? page->live : std::nullopt;

    const bool due = shouldReadConsole(settings.readConsole, prev ? prev->consoleCheckedAt : std::nullopt,
                                       storeLive == true, env.now());
    std::optional<ConsoleInfo> console;
    bool suspended = false;
    if (due) {
        // A suspended app is no failure to report: it is marked, and its console read yields nothing.
        auto readTask = guarded<std::optional<ConsoleInfo>>(
            Source::releases, title, [this, pkg, &suspended]() -> QCoro::Task<std::optional<ConsoleInfo>> {
                std::optional<ConsoleInfo> info;
                try {
                    info = co_await status->console(pkg);
                } catch (const AppSuspended&) {
                    suspended = true;
                }
                co_return info;
            });
        auto read = co_await readTask;
        // The outer optional is empty when the guarded call failed; the inner one can be empty
        // after a call that succeeded, as for a suspended app.
        if (read) console = std::move(*read);
    }

    // The time moves on only with an answer, be it console data or a suspension. After a failed or
    // skipped read the old time stays, so the next refresh still judges by the last real answer.
    out.consoleCheckedAt =
        (console || suspended) ? std::optional(env.now()) : (prev ? prev->consoleCheckedAt : std::nullopt);
    if (console)
        out.releases = console->releases;
    else if (prev)
        out.releases = prev->releases;
    // The console's icon wins over the store page's, and both over the stored one. A console
    // answer without an icon falls through to the page.
    out.iconUrl = console && console->iconUrl ? console->iconUrl
                  : page && page->imageUrl    ? page->imageUrl
                  : prev                      ? prev->iconUrl
                                              : std::nullopt;
    out.featureUrl = console && console->featureUrl ? console->featureUrl
                     : prev                         ? prev->featureUrl
                                                    : std::nullopt;

    const std::optional<AppStatus> previousStatus = prev ? std::optional(prev->status) : std::nullopt;
    if (settings.readConsole) {
        // Stays empty when neither the console nor an earlier refresh gave releases, which
        // deriveStatus can tell from a known but empty list.
        std::optional<std::vector<TrackRelease>> releases;
        if (console)
            releases = console->releases;
        else if (prev)
            releases = prev->releases.items();
        // Without a new read the earlier verdict carries over: an app stored as removed stays so
        // while no read is due. A read that was due decides anew.
        const bool removed = suspended ? true : due ? false : previousStatus == AppStatus::removed;
        out.status = deriveStatus(storeLive, previousStatus, releases, removed);
    } else {
        // With console reading off, the store page alone decides; if it gives no answer the
        // previous status stays, and a new app is unknown.
        out.status = storeLive == true    ? AppStatus::live
                     : storeLive == false ? AppStatus::notLive
                                          : previousStatus.value_or(AppStatus::unknown);
    }

    if (installs) {
        auto gotTask = guarded<InstallsResult>(Source::installs, title,
                                               [this, pkg] { return installs->fetch(pkg, from, today); });
        const auto got = co_await gotTask;
        if (got) {
            out.installs = got->days;
            out.countries = got->countries;
        } else if (prev) {
            out.installs = prev->installs;
            out.countries = prev->countries;
        }
    } else if (prev) {
        // No bucket is set, so the figures of earlier refreshes stay on show.
        out.installs = prev->installs;
        out.countries = prev->countries;
    }

    auto ratesTask = guarded<std::vector<VitalsDay>>(Source::stability, title,
                                                     [this, pkg] { return vitals->rates(pkg, from, today); });
    const auto rates = co_await ratesTask;
    if (rates)
        out.vitals = *rates;
    else if (prev)
        out.vitals = prev->vitals;

    auto issuesTask = guarded<std::vector<ErrorIssue>>(Source::errorIssues, title,
                                                       [this, pkg] { return vitals->issues(pkg); });
    const auto issues = co_await issuesTask;
    if (issues)
        out.issues = *issues;
    else if (prev)
        out.issues = prev->issues;

    auto recentTask =
        guarded<std::vector<Review>>(Source::reviews, title, [this, pkg] { return reviews->recent(pkg); });
    const auto recent = co_await recentTask;
    // A failed read counts as an empty fresh list, which leaves the old reviews as they were.
    out.reviews = mergeReviews(prev ? prev->reviews.items() : std::vector<Review>{},
                               recent.value_or(std::vector<Review>{}));
    co_return out;
}

} // namespace

QCoro::Task<Snapshot> Repository::refresh(HttpClient& client, std::optional<Snapshot> previous) {
    RefreshRun run{env_};
    run.today = env_.now().date();
    // 7,776,000 seconds are 90 days of 86,400. The LL suffix keeps the product in microseconds,
    // about 7.8 million million, from overflowing an int.
    run.from = DateTime::localMidnight(run.today).addMicros(-7'776'000LL * 1'000'000).date();

    run.settings = co_await settings();
    VitalsSource vitals(client, env_.endpoints.reporting);
    GoogleApiClient publisher(client, env_.endpoints.androidPublisher);
    ReviewsSource reviews(publisher);
    run.vitals = &vitals;
    run.reviews = &reviews;
    if (previous) {
        run.previousApps = previous->apps.items();
        for (size_t i = 0; i < run.previousApps.size(); ++i)
            run.previousIndex.emplace(run.previousApps[i].app.packageName, i);
    }

    GoogleApiClient admobApi(client, env_.endpoints.admob);
    AdMobSource admob(admobApi);
    // A QCoro task starts running when it is created, so AdMob is asked while the app list loads.
    // The lambda refers to locals of this frame, so the task has to be awaited before they go.
    auto admobRunning =
        run.guarded<AdMobResult>(Source::admob, "", [&] { return admob.fetch(run.from, run.today); });

    auto appListTask = run.guarded<std::vector<PlayApp>>(Source::playApps, "", [&] { return vitals.apps(); });
    std::optional<std::vector<PlayApp>> appList = co_await appListTask;
    // Only a failed list falls back to the known apps; an empty answer is taken as it is. App
    // Store apps are left out because appStore() brings them itself.
    if (!appList) {
        appList.emplace();
        for (const AppData& a : run.previousApps)
            if (a.app.platform != StorePlatform::ios) appList->push_back(a.app);
    }
    const std::optional<AdMobResult> admobResult = co_await admobRunning;

    GoogleApiClient storage(client, env_.endpoints.storage);
    std::unique_ptr<MultiInstallsSource> installs;
    if (run.settings.buckets.empty()) {
        // Noted once for the whole refresh, not per app; run.installs stays null.
        run.errors.set(Source::installs, "", {.kind = FailureKind::noBucket});
    } else {
        std::vector<InstallsSource> sources;
        for (const auto& bucket : run.settings.buckets)
            sources.emplace_back(storage, normalizeBucket(bucket));
        installs = std::make_unique<MultiInstallsSource>(std::move(sources));
        run.installs = installs.get();
    }

    std::unique_ptr<HttpClient> plain = env_.newPlainClient();
    StatusSource status(publisher, *plain, env_.endpoints.playStore);
    run.status = &status;

    auto playAppsTask = pooled(*appList, [&run](const PlayApp& app) { return run.appStep(app); });
    std::vector<AppData> playApps = co_await playAppsTask;

    // Marks of apps that went live have done their job; only the overrides change, on the settings as
    // they are on disk now, so a change saved during the refresh survives.
    std::vector<std::string> live;
    for (const AppData& a : playApps)
        if (a.status == AppStatus::live) live.push_back(a.app.packageName);
    const auto isLive = [&live](const std::string& key) {
        return std::find(live.begin(), live.end(), key) != live.end();
    };
    // Checked on the settings read at the start, so the file is written only when a mark has to
    // go. With marks on A and B and only A live, B is kept.
    if (std::any_of(run.settings.overrides.begin(), run.settings.overrides.end(),
                    [&](const auto& o) { return isLive(o.first); })) {
        Settings current = co_await settings();
        OrderedMap<AppStatus> kept;
        for (const auto& o : current.overrides)
            if (!isLive(o.first)) kept.push_back(o);
        const Settings pruned = current.copyWith({.overrides = std::move(kept)});
        co_await saveSettings(pruned);
    }
    plain->close();

    // Runs after the Play apps and adds its failures to the same error map, so the entries may be
    // taken only after it.
    auto [iosApps, iosSales] = co_await appStore(run.errors, previous, run.from, run.today);
    std::vector<AppData> apps = std::move(playApps);
    for (AppData& a : iosApps)
        apps.push_back(std::move(a));
    // Lower-case titles compared by UTF-16 code units, each converted once.
    std::vector<std::pair<QString, size_t>> order;
    // Sorts pairs of title and position instead of the records: "beta", "Alpha" become (alpha, 1),
    // (beta, 0). Each position occurs once, so each record is moved out once.
    for (size_t i = 0; i < apps.size(); ++i)
        order.emplace_back(QString::fromStdString(apps[i].app.title).toLower(), i);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AppData> sorted;
    sorted.reserve(apps.size());
    for (const auto& [title, index] : order)
        sorted.push_back(std::move(apps[index]));

    Snapshot next;
    next.at = env_.now();
    next.apps = std::move(sorted);
    // Apps, revenue and currency come from the same answer, old or new, so amounts are not shown
    // in another answer's currency.
    if (admobResult) {
        next.admobApps = admobResult->apps;
        next.revenue = admobResult->revenue;
        next.currency = admobResult->currency;
    } else if (previous) {
        next.admobApps = previous->admobApps;
        next.revenue = previous->revenue;
        next.currency = previous->currency;
    }
    next.errors = run.errors.entries();
    next.iosSales = std::move(iosSales);
    // A failed save is thrown to the caller here, before it gets the snapshot.
    auto saving = saveSnapshot(next);
    co_await saving;
    co_return next;
}
