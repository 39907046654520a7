/*
 * Answers questions about one snapshot over a chosen period: installs, vitals, reviews, release,
 * status and earnings. The constructor links AdMob apps to store packages once and sorts the
 * revenue row numbers into groups by package, so a query for one package reads only its own rows.
 * Queries bound by the period take their limits from period(), which reuses the limits found at
 * construction while the local day lasts. Series kept by day are cut at firstDay, reviews at the
 * exact start. The row numbers are only valid for the snapshot they were built from, which is held
 * const beside them.
 */
#include "present/Metrics.h"

#include "present/AdMobMatch.h"
#include "present/Stability.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {
constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

// The first day whose local midnight is not before `t`.
QDate firstDayFrom(DateTime t) {
    const QDate day = t.toLocal().date();
    // A start on Tuesday at 14:00 gives Wednesday, as Tuesday is only partly covered; a start at
    // Tuesday's midnight gives Tuesday.
    return DateTime::localMidnight(day) >= t ? day : day.addDays(1);
}

// The largest version code as an integer; codes that are not integers count as 0.
std::int64_t topCode(const TrackRelease& release) {
    std::int64_t top = 0;
    for (const auto& code : release.versionCodes) {
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), v);
        // from_chars stops at the first character that is no digit, so without the test of `end` a
        // code "12a" would count as 12.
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
        // Strictly greater, so of releases with equal codes the first stays. `!best` lets in a
        // first release whose code counts as 0.
        if (!best || code > bestCode) {
            best = &r;
            bestCode = code;
        }
    }
    return best;
}

// AdMob app ids share a long publisher prefix and differ at the end: hashing the last 16 bytes is quick and
// spreads them as well as the whole text would.
struct IdHash {
    size_t operator()(std::string_view s) const {
        // Too short for the two 8-byte reads from the end.
        if (s.size() < 16) return std::hash<std::string_view>()(s);
        std::uint64_t a, b;
        std::memcpy(&a, s.data() + s.size() - 16, 8);
        std::memcpy(&b, s.data() + s.size() - 8, 8);
        std::uint64_t h = (a ^ (b * 0x9e3779b97f4a7c15ull) ^ s.size()) * 0xbf58476d1ce4e5b9ull;
        // Multiplying mixes mostly into the high bits; folding them down helps a table that picks
        // its bucket by the low ones.
        return static_cast<size_t>(h ^ (h >> 31));
    }
};
} // namespace

// The later members are built from the earlier ones: links_ reads snapshot_, and constructionDay_
// reads range_ and now_, so the class must declare them in that order. The snapshot must not be
// null.
Metrics::Metrics(std::shared_ptr<const Snapshot> snapshot, Range range, OrderedMap<AppStatus> overrides,
                 Clock now)
    : snapshot_(std::move(snapshot)), range_(range), overrides_(std::move(overrides)), now_(std::move(now)),
      links_(link(*snapshot_)), constructionDay_(periodAt(now_())) {}

// Makes a Snapshot of its own from the one given, so the caller's need not outlive this object.
Metrics::Metrics(const Snapshot& snapshot, Range range, OrderedMap<AppStatus> overrides, Clock now)
    : Metrics(std::make_shared<const Snapshot>(snapshot), range, std::move(overrides), std::move(now)) {}

std::shared_ptr<const Metrics::Links> Metrics::link(const Snapshot& snapshot) {
    auto links = std::make_shared<Links>();
    std::vector<PlayApp> storeApps;
    storeApps.reserve(snapshot.apps.size());
    for (const auto& app : snapshot.apps)
        storeApps.push_back(app.app);
    links->packageByAdMobId = admobToPackage(snapshot.admobApps.items(), storeApps);

    // The keys are views of the ids in packageByAdMobId, which must not change while this table is
    // in use.
    std::unordered_map<std::string_view, std::uint32_t, IdHash> groupOfAdMob;
    for (const auto& [id, package] : links->packageByAdMobId) {
        const auto group = static_cast<std::uint32_t>(links->groupOfPackage.size());
        // emplace leaves a known package's number alone and returns it, so two AdMob apps linked
        // to one package share a group. A new package takes the next number.
        groupOfAdMob.emplace(id, links->groupOfPackage.emplace(package, group).first->second);
    }
    // The group after the last package takes the rows that belong to none; unlinkedRevenue() reads
    // it under the same number.
    const auto unlinked = static_cast<std::uint32_t>(links->groupOfPackage.size());

    // One lookup per row, then the rows are laid out group by group.
    const auto& revenue = snapshot.revenue.items();
    std::vector<std::uint32_t> groupOfRow(revenue.size());
    // One place per group, the unlinked one included, and one for the end. Counts are entered one
    // place to the right, so the running sum turns them into starts: groups of 2, 0 and 3 rows
    // give 0, 2, 2, 5, and group g runs from offsets[g] up to offsets[g + 1].
    links->offsets.assign(unlinked + 2, 0);
    for (size_t i = 0; i < revenue.size(); ++i) {
        const auto it = groupOfAdMob.find(revenue[i].adMobAppId);
        groupOfRow[i] = it == groupOfAdMob.end() ? unlinked : it->second;
        ++links->offsets[groupOfRow[i] + 1];
    }
    for (size_t g = 1; g < links->offsets.size(); ++g)
        links->offsets[g] += links->offsets[g - 1];
    links->rows.resize(revenue.size());
    // The next free place of each group, in a copy because `offsets` must keep the starts. Rows
    // are placed in ascending order, so each group keeps the order of the snapshot.
    std::vector<std::uint32_t> next(links->offsets.begin(), links->offsets.end() - 1);
    for (std::uint32_t i = 0; i < revenue.size(); ++i)
        links->rows[next[groupOfRow[i]]++] = i;
    return links;
}

std::span<const std::uint32_t> Metrics::rowsOf(std::string_view packageName) const {
    const auto it = links_->groupOfPackage.find(packageName);
    // A package without linked AdMob apps has no rows, and its totals stay as RevenueTotals starts
    // them.
    if (it == links_->groupOfPackage.end()) return {};
    return links_->group(it->second);
}

Metrics::Period Metrics::periodAt(DateTime now) const {
    Period p;
    const QDate day = now.toLocal().date();
    p.today = DateTime::localMidnight(day);
    // By the calendar, not by adding 24 hours: a day on which the clocks change is 23 or 25 hours
    // long.
    p.tomorrow = DateTime::localMidnight(day.addDays(1));
    p.start = range_.start(now);
    p.firstDay = firstDayFrom(p.start);
    return p;
}

Metrics::Period Metrics::period() const {
    // Read once, so that the test and the new period speak of the same instant.
    const DateTime now = now_();
    // Holds from one midnight up to, but not including, the next. After that, or when the clock
    // was set back before it, the limits are worked out afresh and not stored, so a const call
    // changes nothing.
    if (now >= constructionDay_.today && now < constructionDay_.tomorrow) return constructionDay_;
    return periodAt(now);
}

DateTime Metrics::today() const {
    return period().today;
}

DateTime Metrics::start() const {
    return period().start;
}

// Whole days only: a day the period's start cuts through is left out, here and in the sums below.
std::vector<InstallDay> Metrics::installs(const AppData& app) const {
    const QDate first = period().firstDay;
    std::vector<InstallDay> out;
    for (const auto& d : app.installs)
        if (d.day >= first) out.push_back(d);
    return out;
}

std::int64_t Metrics::installSum(const AppData& app) const {
    const QDate first = period().firstDay;
    std::int64_t sum = 0;
    for (const auto& d : app.installs)
        if (d.day >= first) sum += d.installs;
    return sum;
}

std::int64_t Metrics::uninstallSum(const AppData& app) const {
    const QDate first = period().firstDay;
    std::int64_t sum = 0;
    for (const auto& d : app.installs)
        if (d.day >= first) sum += d.uninstalls;
    return sum;
}

// The last entry whatever the period, which relies on the install days being in ascending order.
std::optional<std::int64_t> Metrics::activeDevices(const AppData& app) const {
    if (app.installs.isEmpty()) return std::nullopt;
    return app.installs.items().back().active;
}

std::vector<VitalsDay> Metrics::vitals(const AppData& app) const {
    const QDate first = period().firstDay;
    std::vector<VitalsDay> out;
    for (const auto& d : app.vitals)
        if (d.day >= first) out.push_back(d);
    return out;
}

// Shared by the rates below: the days are filtered here, `pick` chooses the day's figure, and
// WeightedRate does the weighing.
template <class Pick> std::optional<double> Metrics::weightedRate(const AppData& app, Pick pick) const {
    const QDate first = period().firstDay;
    WeightedRate rate;
    for (const auto& d : app.vitals)
        if (d.day >= first) rate.add(d, pick(d));
    return rate.value();
}

std::optional<double> Metrics::avgRate(const AppData& app, RatePick pick) const {
    return weightedRate(app, pick);
}

std::optional<double> Metrics::crashRate(const AppData& app) const {
    return weightedRate(app, [](const VitalsDay& d) { return dayCrashRate(d); });
}

std::optional<double> Metrics::anrRate(const AppData& app) const {
    return weightedRate(app, [](const VitalsDay& d) { return dayAnrRate(d); });
}

// Reviews are kept newest first (mergeReviews), so those of the period are the leading run and the often
// long tail of older ones is never read.
std::vector<const Review*> Metrics::reviews(const AppData& app) const {
    const DateTime from = period().start;
    std::vector<const Review*> out;
    for (const auto& r : app.reviews) {
        if (r.time() < from) break;
        // Points into the app's own list, so the result must not outlive it.
        out.push_back(&r);
    }
    return out;
}

namespace {
// These pairs of overloads let the two templates below read a Review and a ReviewMark alike.
bool replied(const Review& r) {
    return r.reply().has_value();
}
bool replied(const ReviewMark& m) {
    return m.replied;
}
DateTime timeOf(const Review& r) {
    return r.time();
}
DateTime timeOf(const ReviewMark& m) {
    return m.time;
}
int starsOf(const Review& r) {
    return r.stars();
}
int starsOf(const ReviewMark& m) {
    return m.stars;
}

// Over reviews or, in a partial snapshot, their marks: both newest first.
template <class List> std::optional<double> averageStars(const List& list, DateTime from) {
    std::int64_t count = 0, sum = 0;
    for (const auto& r : list) {
        if (timeOf(r) < from) break;
        // Entries with 0 stars are left out of both sum and count: 5, 0 and 4 average 4.5, not 3.
        if (starsOf(r) > 0) {
            ++count;
            sum += starsOf(r);
        }
    }
    if (count == 0) return std::nullopt;
    return static_cast<double>(sum) / static_cast<double>(count);
}

// Not bound to the period: an old review without a reply still counts.
template <class List> std::int64_t countUnanswered(const List& list) {
    return std::count_if(list.begin(), list.end(), [](const auto& r) { return !replied(r); });
}
} // namespace

std::optional<double> Metrics::avgStars(const AppData& app) const {
    const DateTime from = period().start;
    // Marks are used whenever there are any, and the two lists are never mixed.
    return app.reviewMarks.isEmpty() ? averageStars(app.reviews, from) : averageStars(app.reviewMarks, from);
}

std::int64_t Metrics::unanswered(const AppData& app) const {
    return app.reviewMarks.isEmpty() ? countUnanswered(app.reviews) : countUnanswered(app.reviewMarks);
}

const TrackRelease* Metrics::latestRelease(const AppData& app) const {
    const auto& releases = app.releases.items();
    // Production comes first even with a lower code: production 40 is chosen over a test release
    // 55. The others count only when there is no production release, and without releases the
    // result is null.
    if (const auto* production = highest(releases, true)) return production;
    return highest(releases, false);
}

AppStatus Metrics::status(const AppData& app) const {
    // A mark in the overrides applies only while the app is not live, so it cannot hide one that
    // is. Of several marks for a package the first is taken.
    if (app.status == AppStatus::live) return AppStatus::live;
    for (const auto& [package, mark] : overrides_)
        if (package == app.app.packageName) return mark;
    return app.status;
}

RevenueTotals Metrics::revenueFor(std::string_view packageName) const {
    RevenueTotals t;
    const QDate first = period().firstDay;
    const auto& revenue = snapshot_->revenue.items();
    for (const std::uint32_t i : rowsOf(packageName))
        if (revenue[i].day >= first) t.add(revenue[i]);
    return t;
}

// The pointers lead into the held snapshot and must not outlive it.
std::vector<const RevenueDay*> Metrics::revenue() const {
    const QDate first = period().firstDay;
    std::vector<const RevenueDay*> out;
    for (const auto& r : snapshot_->revenue)
        if (r.day >= first) out.push_back(&r);
    return out;
}

// Takes in the unlinked rows too, so it can exceed the sum of revenueFor() over the apps.
RevenueTotals Metrics::totals() const {
    const QDate first = period().firstDay;
    RevenueTotals t;
    for (const auto& r : snapshot_->revenue)
        if (r.day >= first) t.add(r);
    return t;
}

RevenueTotals Metrics::previousTotals() const {
    const Period p = period();
    const QDate end = p.firstDay;
    // The stretch of equal length just before the period. `end` is excluded because it is the
    // current period's first day: 7 days starting at midnight on the 8th are compared with the 1st
    // to the 7th.
    const QDate first = firstDayFrom(p.start.addMicros(-range_.days() * kMicrosPerDay));
    RevenueTotals t;
    for (const auto& r : snapshot_->revenue)
        if (r.day >= first && r.day < end) t.add(r);
    return t;
}

OrderedMap<RevenueTotals> Metrics::unlinkedRevenue() const {
    const QDate first = period().firstDay;
    const auto& revenue = snapshot_->revenue.items();
    OrderedMap<RevenueTotals> out;
    // Where each id sits in `out`, which thus keeps the order in which the ids first appear
    // without being searched.
    std::unordered_map<std::string_view, size_t> slot;
    for (const std::uint32_t i : links_->group(links_->groupOfPackage.size())) {
        const RevenueDay& r = revenue[i];
        if (r.day < first) continue;
        const auto [it, added] = slot.emplace(r.adMobAppId, out.size());
        // out.size() was taken before this insertion and is therefore the new entry's index. Ids
        // without a row in the period are not listed.
        if (added) out.emplace_back(r.adMobAppId, RevenueTotals{});
        out[it->second].second.add(r);
    }
    return out;
}

std::vector<std::pair<QDate, double>>
Metrics::dailyEarnings(std::optional<std::string_view> packageName) const {
    const Period p = period();
    const QDate inRange = p.firstDay;
    const QDate today = p.today.date();
    const auto& revenue = snapshot_->revenue.items();

    // The newest day of all revenue, not just of the package asked for, so that the series of
    // different apps end together. If today is the 10th and the newest row is from the 9th, the
    // series ends on the 9th without a trailing 0; with no rows at all it runs to today.
    QDate last;
    for (const auto& r : revenue)
        if (!last.isValid() || r.day > last) last = r.day;
    if (!last.isValid() || last > today) last = today;

    // Dense from the period's first date to `last`; days after `last` (only when it was capped at today)
    // are few and kept apart.
    const QDate first = p.start.toLocal().date();
    // When the period starts in the middle of a day, that date is listed but stays 0, because
    // `add` takes rows only from `inRange` on.
    std::vector<std::pair<QDate, double>> days;
    for (QDate d = first; d <= last; d = d.addDays(1))
        days.emplace_back(d, 0.0);
    std::map<QDate, double> later;
    const auto add = [&](const RevenueDay& r) {
        // Also keeps the index below from going negative, as `inRange` is never before `first`.
        if (r.day < inRange) return;
        if (r.day > last)
            later[r.day] += r.earnings;
        else
            days[static_cast<size_t>(first.daysTo(r.day))].second += r.earnings;
    };
    if (!packageName) {
        for (const auto& r : revenue)
            add(r);
    } else {
        for (const std::uint32_t i : rowsOf(*packageName))
            add(revenue[i]);
    }
    // The map is sorted and holds only days past `last`, so the dates stay ascending.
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
    // An id missing from the list stands for itself, so the caller still has something to show.
    return std::string(adMobAppId);
}
