#pragma once

#include "core/DateTime.h"
#include "core/Review.h"
#include "core/SharedList.h"
#include "core/SourceFailure.h"

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class StorePlatform { android, ios };

enum class AppStatus { live, pending, rejected, removed, testing, draft, notLive, unknown };

std::string_view appStatusName(AppStatus s);
std::optional<AppStatus> appStatusFromName(std::string_view name);

// Identity of one app, Play or App Store.
struct PlayApp {
    std::string packageName;
    std::string title;
    StorePlatform platform = StorePlatform::android;
    std::optional<std::string> bundleId;
    friend bool operator==(const PlayApp&, const PlayApp&) = default;
};

// One release on a Play track, or one App Store version.
struct TrackRelease {
    std::string track;
    std::string status;
    std::optional<std::string> name;
    std::vector<std::string> versionCodes;
    bool isProduction() const { return track == "production"; }
    bool isSubmitted() const { return status == "completed" || status == "inProgress"; }
    friend bool operator==(const TrackRelease&, const TrackRelease&) = default;
};

// What the overview needs of one review: kept for each app in a snapshot whose reviews are still being read.
struct ReviewMark {
    DateTime time;
    int stars = 0;
    bool replied = false;
    friend bool operator==(const ReviewMark&, const ReviewMark&) = default;
};

// One crash or ANR cluster from Play vitals.
struct ErrorIssue {
    std::string id;
    std::string type;
    std::string cause;
    std::string location;
    std::int64_t reports = 0;
    std::int64_t users = 0;
    std::optional<DateTime> lastSeen;
    std::string_view shortId() const;
    friend bool operator==(const ErrorIssue&, const ErrorIssue&) = default;
};

// Stability figures of one app on one day; rates are fractions.
struct VitalsDay {
    QDate day;
    std::optional<double> crashRate;
    std::optional<double> userPerceivedCrashRate;
    std::optional<double> anrRate;
    std::optional<double> userPerceivedAnrRate;
    std::optional<std::int64_t> users;
    friend bool operator==(const VitalsDay&, const VitalsDay&) = default;
};

struct InstallDay {
    QDate day;
    std::int64_t installs = 0;
    std::int64_t uninstalls = 0;
    std::int64_t active = 0;
    friend bool operator==(const InstallDay&, const InstallDay&) = default;
};

struct CountryInstalls {
    std::string country;
    std::int64_t installs = 0;
    std::int64_t active = 0;
    friend bool operator==(const CountryInstalls&, const CountryInstalls&) = default;
};

// AdMob figures of one AdMob app on one day.
struct RevenueDay {
    QDate day;
    std::string adMobAppId;
    double earnings = 0;
    std::int64_t impressions = 0;
    std::int64_t requests = 0;
    std::int64_t matchedRequests = 0;
    friend bool operator==(const RevenueDay&, const RevenueDay&) = default;
};

struct AdMobApp {
    std::string id;
    std::string name;
    std::optional<std::string> packageName;
    friend bool operator==(const AdMobApp&, const AdMobApp&) = default;
};

// Units of one App Store app in one country on one report day.
struct IosSale {
    std::string appleId;
    std::string country;
    std::int64_t units = 0;
    friend bool operator==(const IosSale&, const IosSale&) = default;
};

// Everything known about one app.
struct AppData {
    PlayApp app;
    AppStatus status = AppStatus::unknown;
    SharedList<TrackRelease> releases;
    std::optional<std::string> iconUrl;
    std::optional<std::string> featureUrl;
    std::optional<DateTime> consoleCheckedAt;
    SharedList<InstallDay> installs;
    SharedList<CountryInstalls> countries;
    SharedList<VitalsDay> vitals;
    SharedList<ErrorIssue> issues;
    SharedList<Review> reviews;
    // Only in a partial snapshot, in the order of the reviews, which it holds none of.
    SharedList<ReviewMark> reviewMarks;
    friend bool operator==(const AppData&, const AppData&) = default;
};

// Ordered text-keyed map: files keep their key order.
template <class V> using OrderedMap = std::vector<std::pair<std::string, V>>;

// The result of one refresh.
struct Snapshot {
    DateTime at;
    OrderedMap<SharedList<IosSale>> iosSales;
    SharedList<AppData> apps;
    SharedList<AdMobApp> admobApps;
    SharedList<RevenueDay> revenue;
    std::string currency = "USD";
    // The sources that failed in this refresh, worded when shown.
    std::vector<SourceFailure> errors;
    // Read from the preview at start-up: every app's reviews are still to come, and their marks stand in.
    bool partial = false;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
