#pragma once

#include <simdjson.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Deterministic made-up figures for the sandbox: every value is a pure function of the package name and
// the day, so any number of apps costs no memory and two runs agree.
namespace sandbox {

using Day = std::chrono::sys_days;

// Today in UTC; the generated history ends here.
Day today();
std::string isoDay(Day day);     // 2025-03-07
std::string compactDay(Day day); // 20250307

// How an app stands on Play, which decides what each API says about it.
enum class Release { Live, InReview, Testing, Draft, Removed, Suspended };

std::string_view releaseName(Release release);

// What one generated app is and how each API treats it.
struct Profile {
    std::string packageName;
    std::string displayName;
    Release release = Release::Live;
    std::string bucket;     // reports bucket; empty when Play writes no reports for the app
    std::string admobAppId; // empty when the app shows no ads
    std::string language;   // default listing language
    double scale = 1;       // daily installs on a typical day
    Day firstDay;           // first day with any data
    Day lastDay;            // last day with installs data (earlier for removed apps)
};

// A {year, month, day} object of the APIs; false when a part is missing or the day does not exist.
bool readDate(simdjson::dom::element e, Day& out);

// The profile of the index-th app; the behaviour cycles with the twelve-app catalogue.
Profile makeProfile(std::string packageName, std::string displayName, int index, Day today);

// One day of Android vitals.
struct Vitals {
    double crashRate = 0;
    double userPerceivedCrashRate = 0;
    double anrRate = 0;
    double userPerceivedAnrRate = 0;
    std::int64_t distinctUsers = 0;
};
Vitals vitals(const Profile& app, Day day);

// One day of install statistics, whole app or one country.
struct Installs {
    std::int64_t deviceInstalls = 0;
    std::int64_t deviceUninstalls = 0;
    std::int64_t deviceUpgrades = 0;
    std::int64_t userInstalls = 0;
    std::int64_t userUninstalls = 0;
    std::int64_t totalUserInstalls = 0;
    std::int64_t activeDeviceInstalls = 0;
};
Installs installs(const Profile& app, Day day);

// The app's countries (ISO codes) with their fixed share of its installs, largest first.
std::vector<std::pair<std::string, double>> countries(const Profile& app);

// Play's monthly install reports, as the CSV text (UTF-8; see utf16le for the bytes Play stores).
std::string overviewCsv(const Profile& app, int year, unsigned month);
std::string countryCsv(const Profile& app, int year, unsigned month);
// The months (YYYYMM) Play has written reports for.
bool hasReport(const Profile& app, int year, unsigned month);

// UTF-8 text as UTF-16 little-endian bytes after a byte order mark.
std::string utf16le(std::string_view utf8);

// A crash or ANR cluster of the reporting API.
struct Issue {
    std::string id;
    std::string type; // CRASH or ANR
    std::string cause;
    std::string location;
    std::int64_t reports = 0;
    std::int64_t users = 0;
    std::string lastReport; // RFC 3339
    std::int64_t firstVersion = 0;
    std::int64_t lastVersion = 0;
    std::string reportText;
};
std::vector<Issue> issues(const Profile& app);

// A Play review, with the developer's reply when there is one.
struct Review {
    std::string id;
    std::string author;
    std::string text;
    int stars = 5;
    std::int64_t seconds = 0;
    std::string language;
    std::string appVersionName;
    std::int64_t appVersionCode = 0;
    std::string device;
    std::string productName;
    int androidOsVersion = 34;
    std::string reply;
    std::int64_t replySeconds = 0;
};
// The last week's reviews, newest first.
std::vector<Review> reviews(const Profile& app, Day today);

// One day of AdMob network figures for one AdMob app.
struct Earnings {
    std::int64_t micros = 0;
    std::int64_t impressions = 0;
    std::int64_t requests = 0;
    std::int64_t matched = 0;
    std::int64_t clicks = 0;
};
Earnings earnings(std::string_view admobAppId, double scale, Day day);

// The current version code of the app's production release.
std::int64_t versionCode(const Profile& app);
std::string versionName(std::int64_t code);

} // namespace sandbox
