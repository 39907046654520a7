#pragma once

#include "core/Records.h"
#include "present/Metrics.h"

#include <QDate>
#include <string>
#include <utility>
#include <vector>

// Small snapshots and a fixed clock for the figures' tests.
namespace fixtures {

// 14:00 local on the given day.
inline Metrics::Clock clockAt(QDate today) {
    return [today] { return DateTime::localFromWall(today, 14, 0, 0); };
}

inline AppData app(std::string package, std::string title = "App") {
    AppData a;
    a.app.packageName = std::move(package);
    a.app.title = std::move(title);
    return a;
}

inline InstallDay installDay(QDate day, std::int64_t installs, std::int64_t uninstalls = 0,
                             std::int64_t active = 0) {
    return {day, installs, uninstalls, active};
}

inline RevenueDay revenueDay(QDate day, std::string adMobAppId, double earnings, std::int64_t impressions = 0,
                             std::int64_t requests = 0, std::int64_t matched = 0) {
    return {day, std::move(adMobAppId), earnings, impressions, requests, matched};
}

inline Review review(DateTime time, int stars, std::optional<std::string> reply = std::nullopt) {
    ReviewFields r;
    r.id = std::to_string(time.us);
    r.stars = stars;
    r.time = time;
    r.reply = std::move(reply);
    return Review(r);
}

inline Snapshot snapshotOf(std::vector<AppData> apps, std::vector<AdMobApp> admob = {},
                           std::vector<RevenueDay> revenue = {}, std::string currency = "USD") {
    Snapshot s;
    s.apps = std::move(apps);
    s.admobApps = std::move(admob);
    s.revenue = std::move(revenue);
    s.currency = std::move(currency);
    return s;
}

} // namespace fixtures
