#pragma once

#include "present/MetricsFixtures.h"

#include <QDate>
#include <string>
#include <vector>

// Small snapshots for the screens' rules, dated relative to today so that every period holds them.
namespace ui_data {

using fixtures::snapshotOf;

inline QDate daysAgo(int n) {
    return QDate::currentDate().addDays(-n);
}

inline AppData app(std::string package, std::string title, AppStatus status = AppStatus::live) {
    AppData a = fixtures::app(std::move(package), std::move(title));
    a.status = status;
    return a;
}

// One vitals day of yesterday with the given user-perceived rates and no user count (weight 1).
inline AppData withRates(AppData a, std::optional<double> crash, std::optional<double> anr) {
    VitalsDay d;
    d.day = daysAgo(1);
    d.userPerceivedCrashRate = crash;
    d.userPerceivedAnrRate = anr;
    a.vitals = SharedList<VitalsDay>({d});
    return a;
}

inline AppData withInstalls(AppData a, const std::vector<std::pair<int, std::int64_t>>& daysAgoAndInstalls) {
    std::vector<InstallDay> days;
    for (auto [ago, n] : daysAgoAndInstalls)
        days.push_back(fixtures::installDay(daysAgo(ago), n, 0, n * 10));
    a.installs = SharedList<InstallDay>(std::move(days));
    return a;
}

// Links an AdMob app to a store app and books `earnings` for it yesterday.
inline void earn(Snapshot& s, const std::string& package, double earnings, std::int64_t impressions = 1000) {
    std::vector<AdMobApp> admob = s.admobApps.items();
    std::vector<RevenueDay> revenue = s.revenue.items();
    const std::string id = "ca-app-pub-1~" + package;
    admob.push_back({id, package, package});
    revenue.push_back(
        fixtures::revenueDay(daysAgo(1), id, earnings, impressions, impressions * 2, impressions));
    s.admobApps = SharedList<AdMobApp>(std::move(admob));
    s.revenue = SharedList<RevenueDay>(std::move(revenue));
}

} // namespace ui_data
