#pragma once

#include "core/DateTime.h"
#include "core/Records.h"
#include "present/Range.h"

#include <QDate>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Sums over a set of AdMob day rows.
struct RevenueTotals {
    double earnings = 0;
    std::int64_t impressions = 0;
    std::int64_t requests = 0;
    std::int64_t matchedRequests = 0;

    void add(const RevenueDay& d) {
        earnings += d.earnings;
        impressions += d.impressions;
        requests += d.requests;
        matchedRequests += d.matchedRequests;
    }
    template <class Entries> static RevenueTotals of(const Entries& entries) {
        RevenueTotals t;
        for (const auto& e : entries)
            t.add(deref(e));
        return t;
    }
    friend bool operator==(const RevenueTotals&, const RevenueTotals&) = default;

private:
    static const RevenueDay& deref(const RevenueDay& d) { return d; }
    static const RevenueDay& deref(const RevenueDay* d) { return *d; }
};

// Every figure the screens show, derived from one snapshot over one period with the user's status marks.
// Cheap to build and read-only; each call filters the snapshot anew and reads the clock for the period.
class Metrics {
public:
    using Clock = std::function<DateTime()>;
    // A daily rate picked from a vitals day.
    using RatePick = std::optional<double> (*)(const VitalsDay&);

    Metrics(std::shared_ptr<const Snapshot> snapshot, Range range, OrderedMap<AppStatus> overrides = {},
            Clock now = &DateTime::now);
    Metrics(const Snapshot& snapshot, Range range, OrderedMap<AppStatus> overrides = {},
            Clock now = &DateTime::now);

    const Snapshot& snapshot() const { return *snapshot_; }
    Range range() const { return range_; }
    const OrderedMap<AppStatus>& overrides() const { return overrides_; }
    // AdMob app id to the store id of the app it belongs to.
    const std::map<std::string, std::string>& packageByAdMobId() const { return links_->packageByAdMobId; }

    // Local midnight of today, and the period's start, by this object's clock.
    DateTime today() const;
    DateTime start() const;

    // Per app.
    std::vector<InstallDay> installs(const AppData& app) const;
    std::int64_t installSum(const AppData& app) const;
    std::int64_t uninstallSum(const AppData& app) const;
    // Of the last install day overall, not only of the period.
    std::optional<std::int64_t> activeDevices(const AppData& app) const;
    std::vector<VitalsDay> vitals(const AppData& app) const;
    std::optional<double> avgRate(const AppData& app, RatePick pick) const;
    std::optional<double> crashRate(const AppData& app) const;
    std::optional<double> anrRate(const AppData& app) const;
    // The leading run of the newest-first reviews from the period's start on; pointers into the snapshot,
    // which this object keeps alive.
    std::vector<const Review*> reviews(const AppData& app) const;
    std::optional<double> avgStars(const AppData& app) const;
    // Over all reviews, not only those of the period.
    std::int64_t unanswered(const AppData& app) const;
    // Null when the app has no releases; points into `app`.
    const TrackRelease* latestRelease(const AppData& app) const;
    AppStatus status(const AppData& app) const;
    RevenueTotals revenueFor(std::string_view packageName) const;

    // Whole snapshot.
    std::vector<const RevenueDay*> revenue() const;
    RevenueTotals totals() const;
    // The period of equal length just before the chosen one.
    RevenueTotals previousTotals() const;
    // Per AdMob app id without a store app, in the order of first appearance.
    OrderedMap<RevenueTotals> unlinkedRevenue() const;
    // Every day from the period's start to the last AdMob day (at most today), zero where nothing was earned;
    // all AdMob apps when `packageName` is none.
    std::vector<std::pair<QDate, double>>
    dailyEarnings(std::optional<std::string_view> packageName = {}) const;
    std::optional<std::string> packageOfAdMob(std::string_view adMobAppId) const;
    // The AdMob app's name, or the id itself when the account does not list it.
    std::string admobName(std::string_view adMobAppId) const;

private:
    // What the construction derives from the snapshot alone; shared by copies, whose views stay valid.
    struct Links {
        std::map<std::string, std::string> packageByAdMobId;
        // Positions in `snapshot.revenue` grouped by store id, in list order, so that per-app sums read only
        // their own rows: group g is rows[offsets[g] .. offsets[g + 1]); the last group holds the unlinked
        // rows.
        std::unordered_map<std::string_view, std::uint32_t> groupOfPackage;
        std::vector<std::uint32_t> offsets;
        std::vector<std::uint32_t> rows;
        std::span<const std::uint32_t> group(size_t g) const {
            return {rows.data() + offsets[g], rows.data() + offsets[g + 1]};
        }
    };
    // The period's bounds for one reading of the clock.
    struct Period {
        DateTime today; // local midnight
        DateTime start;
        QDate firstDay; // the first day whose midnight is not before `start`
        DateTime tomorrow;
    };
    static std::shared_ptr<const Links> link(const Snapshot& snapshot);
    std::span<const std::uint32_t> rowsOf(std::string_view packageName) const;
    Period periodAt(DateTime now) const;
    // Reads the clock; the bounds of the day of construction are worked out once, as a reading of the
    // clock within that day always gives the same ones.
    Period period() const;
    template <class Pick> std::optional<double> weightedRate(const AppData& app, Pick pick) const;

    std::shared_ptr<const Snapshot> snapshot_;
    Range range_;
    OrderedMap<AppStatus> overrides_;
    Clock now_;
    std::shared_ptr<const Links> links_;
    Period constructionDay_;
};
