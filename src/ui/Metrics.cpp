#include "Metrics.h"

#include "RefreshRules.h"

#include <algorithm>
#include <charconv>

namespace {
constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

// The first day whose local midnight is not before `t`.
QDate firstDayFrom(DateTime t) {
    const QDate day = t.toLocal().date();
    return DateTime::localMidnight(day) >= t ? day : day.addDays(1);
}

// The largest version code as an integer; codes that are not integers count as 0.
std::int64_t topCode(const TrackRelease& release) {
    std::int64_t top = 0;
    for (const auto& code : release.versionCodes) {
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), v);
        if (ec != std::errc() || end != code.data() + code.size()) v = 0;
        top = std::max(top, v);
    }
    return top;
}

const TrackRelease* highest(const std::vector<TrackRelease>& releases, bool productionOnly) {
    const TrackRelease* best = nullptr;
    std::int64_t bestCode = 0;
    for (const auto& r : releases) {
        if (productionOnly && !r.isProduction()) continue;
        const std::int64_t code = topCode(r);
        if (!best || code > bestCode) {
            best = &r;
            bestCode = code;
        }
    }
    return best;
}

} // namespace

Metrics::Metrics(std::shared_ptr<const Snapshot> snapshot, Range range, OrderedMap<AppStatus> overrides,
                 Clock now)
    : snapshot_(std::move(snapshot)), range_(range), overrides_(std::move(overrides)), now_(std::move(now)),
      links_(link(*snapshot_)) {}

Metrics::Metrics(const Snapshot& snapshot, Range range, OrderedMap<AppStatus> overrides, Clock now)
    : Metrics(std::make_shared<const Snapshot>(snapshot), range, std::move(overrides), std::move(now)) {}

std::shared_ptr<const Metrics::Links> Metrics::link(const Snapshot& snapshot) {
    auto links = std::make_shared<Links>();
    std::vector<PlayApp> storeApps;
    storeApps.reserve(snapshot.apps.size());
    for (const auto& app : snapshot.apps)
        storeApps.push_back(app.app);
    links->packageByAdMobId = admobToPackage(snapshot.admobApps.items(), storeApps);

    std::unordered_map<std::string_view, std::vector<std::uint32_t>*> rowsOfAdMob;
    for (const auto& [id, package] : links->packageByAdMobId)
        rowsOfAdMob.emplace(id, &links->rowsByPackage[package]);
    const auto& revenue = snapshot.revenue.items();
    for (std::uint32_t i = 0; i < revenue.size(); ++i) {
        const auto it = rowsOfAdMob.find(revenue[i].adMobAppId);
        (it != rowsOfAdMob.end() ? *it->second : links->unlinkedRows).push_back(i);
    }
    return links;
}

const std::vector<std::uint32_t>* Metrics::rowsOf(std::string_view packageName) const {
    const auto it = links_->rowsByPackage.find(packageName);
    return it == links_->rowsByPackage.end() ? nullptr : &it->second;
}

DateTime Metrics::today() const {
    return localToday(now_());
}

DateTime Metrics::start() const {
    return range_.start(now_());
}

QDate Metrics::firstDay() const {
    return firstDayFrom(start());
}

std::vector<InstallDay> Metrics::installs(const AppData& app) const {
    const QDate first = firstDay();
    std::vector<InstallDay> out;
    for (const auto& d : app.installs)
        if (d.day >= first) out.push_back(d);
    return out;
}

std::int64_t Metrics::installSum(const AppData& app) const {
    const QDate first = firstDay();
    std::int64_t sum = 0;
    for (const auto& d : app.installs)
        if (d.day >= first) sum += d.installs;
    return sum;
}

std::int64_t Metrics::uninstallSum(const AppData& app) const {
    const QDate first = firstDay();
    std::int64_t sum = 0;
    for (const auto& d : app.installs)
        if (d.day >= first) sum += d.uninstalls;
    return sum;
}

std::optional<std::int64_t> Metrics::activeDevices(const AppData& app) const {
    if (app.installs.isEmpty()) return std::nullopt;
    return app.installs.items().back().active;
}

std::vector<VitalsDay> Metrics::vitals(const AppData& app) const {
    const QDate first = firstDay();
    std::vector<VitalsDay> out;
    for (const auto& d : app.vitals)
        if (d.day >= first) out.push_back(d);
    return out;
}

std::optional<double> Metrics::avgRate(const AppData& app, RatePick pick) const {
    const QDate first = firstDay();
    double weights = 0, sum = 0;
    for (const auto& d : app.vitals) {
        if (d.day < first) continue;
        const auto rate = pick(d);
        if (!rate) continue;
        const double w = d.users ? static_cast<double>(*d.users) : 1.0;
        weights += w;
        sum += *rate * w;
    }
    if (weights == 0) return std::nullopt;
    return sum / weights;
}

std::optional<double> Metrics::dayCrashRate(const VitalsDay& d) {
    return d.userPerceivedCrashRate ? d.userPerceivedCrashRate : d.crashRate;
}

std::optional<double> Metrics::dayAnrRate(const VitalsDay& d) {
    return d.userPerceivedAnrRate ? d.userPerceivedAnrRate : d.anrRate;
}

std::optional<double> Metrics::crashRate(const AppData& app) const {
    return avgRate(app, &dayCrashRate);
}

std::optional<double> Metrics::anrRate(const AppData& app) const {
    return avgRate(app, &dayAnrRate);
}

std::vector<const Review*> Metrics::reviews(const AppData& app) const {
    const DateTime from = start();
    std::vector<const Review*> out;
    for (const auto& r : app.reviews)
        if (r.time >= from) out.push_back(&r);
    return out;
}

std::optional<double> Metrics::avgStars(const AppData& app) const {
    const DateTime from = start();
    std::int64_t count = 0, sum = 0;
    for (const auto& r : app.reviews)
        if (r.stars > 0 && r.time >= from) {
            ++count;
            sum += r.stars;
        }
    if (count == 0) return std::nullopt;
    return static_cast<double>(sum) / static_cast<double>(count);
}

std::int64_t Metrics::unanswered(const AppData& app) const {
    return std::count_if(app.reviews.begin(), app.reviews.end(), [](const Review& r) { return !r.reply; });
}

const TrackRelease* Metrics::latestRelease(const AppData& app) const {
    const auto& releases = app.releases.items();
    if (const auto* production = highest(releases, true)) return production;
    return highest(releases, false);
}

AppStatus Metrics::status(const AppData& app) const {
    if (app.status == AppStatus::live) return AppStatus::live;
    for (const auto& [package, mark] : overrides_)
        if (package == app.app.packageName) return mark;
    return app.status;
}

RevenueTotals Metrics::revenueFor(std::string_view packageName) const {
    RevenueTotals t;
    const auto* rows = rowsOf(packageName);
    if (!rows) return t;
    const QDate first = firstDay();
    const auto& revenue = snapshot_->revenue.items();
    for (const std::uint32_t i : *rows)
        if (revenue[i].day >= first) t.add(revenue[i]);
    return t;
}

std::vector<const RevenueDay*> Metrics::revenue() const {
    const QDate first = firstDay();
    std::vector<const RevenueDay*> out;
    for (const auto& r : snapshot_->revenue)
        if (r.day >= first) out.push_back(&r);
    return out;
}

RevenueTotals Metrics::totals() const {
    const QDate first = firstDay();
    RevenueTotals t;
    for (const auto& r : snapshot_->revenue)
        if (r.day >= first) t.add(r);
    return t;
}

RevenueTotals Metrics::previousTotals() const {
    const DateTime from = start();
    const QDate end = firstDayFrom(from);
    const QDate first = firstDayFrom(from.addMicros(-range_.days() * kMicrosPerDay));
    RevenueTotals t;
    for (const auto& r : snapshot_->revenue)
        if (r.day >= first && r.day < end) t.add(r);
    return t;
}

OrderedMap<RevenueTotals> Metrics::unlinkedRevenue() const {
    const QDate first = firstDay();
    const auto& revenue = snapshot_->revenue.items();
    OrderedMap<RevenueTotals> out;
    std::unordered_map<std::string_view, size_t> slot;
    for (const std::uint32_t i : links_->unlinkedRows) {
        const RevenueDay& r = revenue[i];
        if (r.day < first) continue;
        const auto [it, added] = slot.emplace(r.adMobAppId, out.size());
        if (added) out.emplace_back(r.adMobAppId, RevenueTotals{});
        out[it->second].second.add(r);
    }
    return out;
}

std::vector<std::pair<QDate, double>>
Metrics::dailyEarnings(std::optional<std::string_view> packageName) const {
    const DateTime from = start();
    const QDate inRange = firstDayFrom(from);
    const QDate today = localToday(now_()).date();
    const auto& revenue = snapshot_->revenue.items();

    QDate last;
    for (const auto& r : revenue)
        if (!last.isValid() || r.day > last) last = r.day;
    if (!last.isValid() || last > today) last = today;

    // Dense from the period's first date to `last`; days after `last` (only when it was capped at today)
    // are few and kept apart.
    const QDate first = from.toLocal().date();
    std::vector<std::pair<QDate, double>> days;
    for (QDate d = first; d <= last; d = d.addDays(1))
        days.emplace_back(d, 0.0);
    std::map<QDate, double> later;
    const auto add = [&](const RevenueDay& r) {
        if (r.day < inRange) return;
        if (r.day > last)
            later[r.day] += r.earnings;
        else
            days[static_cast<size_t>(first.daysTo(r.day))].second += r.earnings;
    };
    if (!packageName) {
        for (const auto& r : revenue)
            add(r);
    } else if (const auto* rows = rowsOf(*packageName)) {
        for (const std::uint32_t i : *rows)
            add(revenue[i]);
    }
    days.insert(days.end(), later.begin(), later.end());
    return days;
}

std::optional<std::string> Metrics::packageOfAdMob(std::string_view adMobAppId) const {
    const auto& map = links_->packageByAdMobId;
    const auto it = map.find(std::string(adMobAppId));
    if (it == map.end()) return std::nullopt;
    return it->second;
}

std::string Metrics::admobName(std::string_view adMobAppId) const {
    for (const auto& a : snapshot_->admobApps)
        if (a.id == adMobAppId) return a.name;
    return std::string(adMobAppId);
}
