// The App Store part of a refresh: apps, versions, reviews and the sales reports of the stored key.
// Calls that take temporaries are started in a statement of their own: GCC 12 destroys the temporaries of
// a co_await expression twice.
#include "appstore/AppStoreRules.h"
#include "appstore/AppStoreSource.h"
#include "google/ReviewsSource.h"
#include "refresh/Guard.h"
#include "refresh/Repository.h"
#include "refresh/ReviewMerge.h"
#include "refresh/pooled.h"

#include <unordered_map>

namespace {

// What the App Store part works with while it runs.
struct AppStoreRun {
    ErrorMap& errors;
    const RefreshEnvironment& env;
    AppStoreSource& source;
    QDate from, to;
    std::unordered_map<std::string, const AppData*> previous;
    OrderedMap<SharedList<IosSale>> sales;

    template <class T>
    QCoro::Task<std::optional<T>> guarded(Source of, std::string app, std::function<QCoro::Task<T>()> call) {
        return guard<T>(errors, of, std::move(app), std::move(call), env.wait);
    }

    QCoro::Task<std::optional<std::vector<IosSale>>> salesDay(QDate day);
    QCoro::Task<AppData> appStep(AscApp app);
};

QCoro::Task<std::optional<std::vector<IosSale>>> AppStoreRun::salesDay(QDate day) {
    auto task = guarded<std::optional<std::vector<IosSale>>>(Source::appStoreSales, "",
                                                             [this, day] { return source.salesDay(day); });
    auto got = co_await task;
    std::optional<std::vector<IosSale>> rows;
    if (got) rows = std::move(*got);
    co_return rows;
}

QCoro::Task<AppData> AppStoreRun::appStep(AscApp app) {
    const auto found = previous.find(app.id);
    const AppData* prev = found == previous.end() ? nullptr : found->second;
    const std::string id = app.id;

    AppData out;
    out.app = {app.id, app.name, StorePlatform::ios, app.bundleId};
    auto versionsTask = guarded<std::vector<AscVersion>>(Source::appStoreVersions, app.name,
                                                         [this, id] { return source.versions(id); });
    const auto versions = co_await versionsTask;
    if (versions) {
        std::vector<std::string> states;
        std::vector<TrackRelease> releases;
        for (const AscVersion& v : *versions) {
            states.push_back(v.state);
            if (releases.size() < 2) releases.push_back({"appstore", v.state, v.version, {}});
        }
        out.status = statusFromAppStore(states);
        out.releases = std::move(releases);
    } else if (prev) {
        out.status = prev->status;
        out.releases = prev->releases;
    }
    if (prev) out.iconUrl = prev->iconUrl;

    auto reviewsTask = guarded<std::vector<Review>>(Source::appStoreReviews, app.name,
                                                    [this, id] { return source.reviews(id); });
    const auto reviews = co_await reviewsTask;
    out.reviews = mergeReviews(prev ? prev->reviews.items() : std::vector<Review>{},
                               reviews.value_or(std::vector<Review>{}));

    auto [installs, countries] = iosInstalls(sales, app.id, from, to);
    out.installs = std::move(installs);
    out.countries = std::move(countries);
    co_return out;
}

// Closes the client however the App Store part ends.
} // namespace

QCoro::Task<std::pair<std::vector<AppData>, OrderedMap<SharedList<IosSale>>>>
Repository::appStore(ErrorMap& errors, const std::optional<Snapshot>& previous, QDate from, QDate today) {
    std::pair<std::vector<AppData>, OrderedMap<SharedList<IosSale>>> result;
    OrderedMap<SharedList<IosSale>> cached =
        previous ? previous->iosSales : OrderedMap<SharedList<IosSale>>{};
    std::optional<AscCredentials> credentials;
    try {
        credentials = co_await ascCredentials();
    } catch (const ProtectionUnavailable& e) {
        // The key is still there, only locked away: keep what the last refresh brought, as for any source
        // that fails.
        errors.set(Source::appStoreKey, "", e.failure());
        if (previous)
            for (const AppData& a : previous->apps)
                if (a.app.platform == StorePlatform::ios) result.first.push_back(a);
        result.second = std::move(cached);
        co_return result;
    }
    if (!credentials) {
        result.second = std::move(cached);
        co_return result;
    }

    std::unique_ptr<HttpClient> client = env_.newPlainClient();
    const ClosesClient closes{*client};
    AppStoreSource source(*client, *credentials, env_.endpoints.appStoreConnectApi, env_.now);
    AppStoreRun run{errors, env_, source, from, today, {}, cached};
    std::vector<AscApp> previousIos;
    if (previous)
        for (const AppData& a : previous->apps) {
            run.previous.emplace(a.app.packageName, &a);
            if (a.app.platform == StorePlatform::ios)
                previousIos.push_back({a.app.packageName, a.app.title, a.app.bundleId.value_or("")});
        }

    auto appsTask =
        run.guarded<std::vector<AscApp>>(Source::appStoreApps, "", [&source] { return source.apps(); });
    std::optional<std::vector<AscApp>> apps = co_await appsTask;
    if (!apps) apps = std::move(previousIos);

    if (!credentials->vendor.empty()) {
        const std::vector<QDate> days = salesDaysToFetch(cached, from, today.addDays(-1));
        auto daysTask = pooled(days, [&run](const QDate& day) { return run.salesDay(day); });
        const auto reports = co_await daysTask;
        // Applied in day order, so the map's order does not depend on which answer came first.
        for (size_t i = 0; i < days.size(); ++i) {
            if (!reports[i]) continue;
            const std::string key = dayKey(days[i]);
            auto at = std::find_if(run.sales.begin(), run.sales.end(),
                                   [&key](const auto& e) { return e.first == key; });
            if (at == run.sales.end())
                run.sales.emplace_back(key, *reports[i]);
            else
                at->second = *reports[i];
        }
        // Keys that do not read as a day can only come from an edited file; they are dropped with the old
        // days.
        std::erase_if(run.sales, [&from](const auto& e) {
            const auto day = parseDay(e.first);
            return !day || *day < from;
        });
    }

    auto appsWork = pooled(*apps, [&run](const AscApp& app) { return run.appStep(app); });
    result.first = co_await appsWork;
    result.second = std::move(run.sales);
    co_return result;
}
