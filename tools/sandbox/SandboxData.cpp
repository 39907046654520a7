/*
 * Computes the sandbox's app data instead of storing it: a hash of the package name or AdMob app
 * id, mixed with a numbered salt and often a day or an index, drives the variation. makeProfile()
 * fixes an app's size, lifetime and role; installs(), vitals(), issues(), reviews() and the CSV
 * writers then work out their answers from that profile on demand. The code keeps no state between
 * calls, so their order does not matter. today() is the one place that reads the clock, and it
 * bounds the report rows and the issue dates.
 */
#include "sandbox/SandboxData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace sandbox {

namespace {

using namespace std::chrono;

// The SplitMix64 step, which spreads every input bit over the whole word. Each operation can be
// undone, so two different inputs never give the same output.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// FNV-1a over the bytes, finished with mix() because plain FNV gives the last characters little
// influence on the top bits, which unit() keeps. Reading unsigned bytes gives the same hash
// whether or not char is signed.
std::uint64_t hashText(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001b3ull;
    return mix(h);
}

// A stable draw in [0, 1) for the text and the given salts.
double unit(std::string_view text, std::uint64_t a = 0, std::uint64_t b = 0) {
    // The shift leaves 53 bits, as many as a double holds exactly, so the product never reaches 1.
    // Different pairs of small salts stay apart while `b` is below 0x1000193 (16777619); a
    // present-day day key is near 1020000.
    return static_cast<double>(mix(hashText(text) ^ mix(a * 0x1000193 + b)) >> 11) * 0x1.0p-53;
}

// The same hash as unit(), as a whole number for picking with %. Equal text and salts would tie
// two results together, so each use in this file has its own first salt; give a new use an unused
// one.
std::uint64_t draw(std::string_view text, std::uint64_t a = 0, std::uint64_t b = 0) {
    return mix(hashText(text) ^ mix(a * 0x1000193 + b));
}

// The offset keeps days before 1970 from turning negative ahead of the cast to unsigned.
std::uint64_t dayKey(Day day) {
    return static_cast<std::uint64_t>(day.time_since_epoch().count() + 1000000);
}

std::int64_t epochSeconds(Day day) {
    return duration_cast<seconds>(day.time_since_epoch()).count();
}

// Fewer people use apps at the weekend; a small, app-specific wobble on top.
double dayFactor(const Profile& app, Day day) {
    // c_encoding() gives 0 for Sunday and 6 for Saturday. The resulting factor runs from 0.731
    // (0.86 * 0.85) to just under 1.15.
    const unsigned weekday = std::chrono::weekday(day).c_encoding();
    const double weekend = (weekday == 0 || weekday == 6) ? 0.86 : 1.0;
    return weekend * (0.85 + 0.3 * unit(app.packageName, 1, dayKey(day)));
}

double ageDays(const Profile& app, Day day) {
    return static_cast<double>((day - app.firstDay).count());
}

// Negative values become 0, so no count drops below zero; halves round up.
std::int64_t roundToInt(double value) {
    return static_cast<std::int64_t>(std::llround(std::max(0.0, value)));
}

constexpr std::array kCountries = {"US", "IN", "BR", "DE", "TR", "GB", "ID",
                                   "FR", "MX", "JP", "ES", "IT", "PL", "KR"};

std::string twoDigits(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", v);
    return text;
}

// The days of the month that have report rows, in order.
std::vector<Day> reportDays(const Profile& app, int year, unsigned month) {
    const year_month ym{std::chrono::year(year), std::chrono::month(month)};
    const Day first = sys_days(ym / 1);
    const Day last = sys_days(ym / std::chrono::last);
    // Clips the month to the app's lifetime and to yesterday. On 15 March a live app gets rows for
    // 1 to 14 March; when the clipped start lies after the end, the loop adds nothing and the list
    // is empty.
    const Day from = std::max(first, app.firstDay);
    const Day to = std::min(last, std::min(app.lastDay, today() - days(1)));
    std::vector<Day> out;
    for (Day d = from; d <= to; d += days(1))
        out.push_back(d);
    return out;
}

} // namespace

Day today() {
    return floor<days>(system_clock::now());
}

std::string isoDay(Day day) {
    const year_month_day ymd(day);
    return std::to_string(static_cast<int>(ymd.year())) + "-" +
           twoDigits(static_cast<unsigned>(ymd.month())) + "-" + twoDigits(static_cast<unsigned>(ymd.day()));
}

std::string compactDay(Day day) {
    std::string iso = isoDay(day);
    iso.erase(std::remove(iso.begin(), iso.end(), '-'), iso.end());
    return iso;
}

std::string_view releaseName(Release release) {
    switch (release) {
    case Release::Live:
        return "live";
    case Release::InReview:
        return "in review";
    case Release::Testing:
        return "testing";
    case Release::Draft:
        return "draft";
    case Release::Removed:
        return "removed";
    case Release::Suspended:
        return "suspended";
    }
    return "?";
}

// Position in the catalogue picks the role, while the hash of the package name picks size and age,
// so renaming a package changes its figures but not its release state.
Profile makeProfile(std::string packageName, std::string displayName, int index, Day today) {
    // How one catalogue slot behaves across the APIs.
    struct Role {
        Release release;
        const char* bucket;
        bool ads;
        const char* language;
    };
    // One row per app of the catalogue, so a dozen apps show every state the dashboard knows.
    static constexpr Role roles[] = {
        {Release::Live, "pubsite_prod_111", true, "en-US"},
        {Release::Live, "pubsite_prod_111", true, "en-US"},
        {Release::Live, "pubsite_prod_222", false, "de-DE"},
        {Release::InReview, "", false, "en-US"},
        {Release::Live, "pubsite_prod_222", true, "en-GB"},
        {Release::Testing, "", false, "en-US"},
        {Release::Draft, "", false, "en-US"},
        {Release::Removed, "pubsite_prod_111", true, "en-US"},
        {Release::Suspended, "pubsite_prod_222", false, "en-US"},
        {Release::Live, "pubsite_prod_222", true, "tr-TR"},
        {Release::Live, "pubsite_prod_111", true, "fr-FR"},
        {Release::Live, "pubsite_prod_222", false, "en-US"},
    };
    const Role& role = roles[index % std::size(roles)];
    Profile p;
    p.packageName = std::move(packageName);
    p.displayName = std::move(displayName);
    p.release = role.release;
    p.bucket = role.bucket;
    p.language = role.language;
    const std::string& pkg = p.packageName;
    // Log-uniform between 15 and 6000 daily installs: most apps small, a few big.
    p.scale = 15.0 * std::pow(400.0, unit(pkg, 2));
    p.firstDay = today - days(180 + static_cast<int>(draw(pkg, 3) % 500));
    p.lastDay = today;
    switch (p.release) {
    case Release::Removed:
        p.lastDay = today - days(35);
        break;
    case Release::Suspended:
        p.lastDay = today - days(20);
        break;
    case Release::Testing:
        p.scale = 2 + 6 * unit(pkg, 4);
        p.firstDay = today - days(45);
        break;
    case Release::InReview:
    case Release::Draft:
        // A first day after the last makes an empty lifetime: installs() and vitals() return their
        // defaults, reportDays() finds no days and issues() stops early.
        p.firstDay = today + days(1);
        p.lastDay = today - days(1);
        break;
    case Release::Live:
        break;
    }
    if (role.ads) {
        const std::uint64_t publisher = 3940256099942544ull; // one account for all apps
        // The app part stays at ten digits: 1000000000 plus at most 8999999998.
        p.admobAppId = "ca-app-pub-" + std::to_string(publisher) + "~" +
                       std::to_string(1000000000ull + draw(pkg, 5) % 8999999999ull);
    }
    return p;
}

Installs installs(const Profile& app, Day day) {
    Installs out;
    if (day < app.firstDay || day > app.lastDay) return out;
    const double age = ageDays(app, day);
    // Rises in a straight line from 0.7 to 1.3 over the first year, then stays flat: at 73 days it
    // is 0.7 + 0.6 * 0.2 = 0.82.
    const double growth = 0.7 + 0.6 * std::min(1.0, age / 365.0);
    const double base = app.scale * growth * dayFactor(app, day);
    const std::string& pkg = app.packageName;
    out.deviceInstalls = roundToInt(base);
    out.userInstalls = roundToInt(base * 0.92);
    out.deviceUninstalls = roundToInt(base * (0.35 + 0.2 * unit(pkg, 6, dayKey(day))));
    out.userUninstalls = roundToInt(out.deviceUninstalls * 0.9);
    // A running total, so it uses the age without the daily wobble and cannot fall from one day to
    // the next. With scale 100 and age 100 it is 12350, against about 6500 active devices below.
    out.totalUserInstalls = roundToInt(app.scale * (age + 30) * 0.95);
    out.activeDeviceInstalls = roundToInt(app.scale * (20 + 0.45 * std::min(age, 500.0)) *
                                          (0.98 + 0.04 * unit(pkg, 7, dayKey(day))));
    out.deviceUpgrades = roundToInt(out.activeDeviceInstalls * 0.015 * unit(pkg, 8, dayKey(day)));
    return out;
}

std::vector<std::pair<std::string, double>> countries(const Profile& app) {
    std::vector<std::pair<std::string, double>> out;
    double total = 0;
    // 4 to 10 countries, fewer than the 14 in the table, so walking on from the offset with
    // wrap-around cannot repeat one: offset 12 gives PL, KR, US, IN.
    const int count = 4 + static_cast<int>(draw(app.packageName, 9) % 7);
    const std::size_t offset = draw(app.packageName, 10) % kCountries.size();
    for (int i = 0; i < count; ++i) {
        const double weight = std::pow(0.6, i) * (0.7 + 0.6 * unit(app.packageName, 11, i));
        out.emplace_back(kCountries[(offset + i) % kCountries.size()], weight);
        total += weight;
    }
    for (auto& [code, share] : out)
        share /= total;
    // The random part of the weight can reverse neighbours (0.7 against 0.6 * 1.3 = 0.78), so the
    // order by share has to be made here.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

bool hasReport(const Profile& app, int year, unsigned month) {
    // On the first of a month this is false for that month, since report rows end at yesterday.
    return !app.bucket.empty() && !reportDays(app, year, month).empty();
}

namespace {

// The order has to match kFigureColumns. Each figure is rounded by itself, so country rows need
// not add up to the overview: 3 installs split in halves give 2 and 2. Event counts use
// whole-number division before the share is applied, so 9 installs give 9 events and 10 give 11.
std::string figures(const Installs& i, double share) {
    auto part = [&](std::int64_t v) { return std::to_string(roundToInt(static_cast<double>(v) * share)); };
    return part(i.deviceInstalls) + "," + part(i.deviceUninstalls) + "," + part(i.deviceUpgrades) + "," +
           part(i.totalUserInstalls) + "," + part(i.userInstalls) + "," + part(i.userUninstalls) + "," +
           part(i.activeDeviceInstalls) + "," + part(i.deviceInstalls * 11 / 10) + "," +
           part(i.deviceUpgrades) + "," + part(i.deviceUninstalls * 21 / 20);
}

constexpr const char* kFigureColumns =
    "Daily Device Installs,Daily Device Uninstalls,Daily Device Upgrades,Total User Installs,"
    "Daily User Installs,Daily User Uninstalls,Active Device Installs,Install events,Update events,"
    "Uninstall events";

} // namespace

std::string overviewCsv(const Profile& app, int year, unsigned month) {
    std::string out = std::string("Date,Package Name,") + kFigureColumns + "\n";
    for (Day d : reportDays(app, year, month))
        out += isoDay(d) + "," + app.packageName + "," + figures(installs(app, d), 1.0) + "\n";
    return out;
}

std::string countryCsv(const Profile& app, int year, unsigned month) {
    std::string out = std::string("Date,Package Name,Country,") + kFigureColumns + "\n";
    const auto shares = countries(app);
    for (Day d : reportDays(app, year, month)) {
        const Installs total = installs(app, d);
        for (const auto& [code, share] : shares)
            out += isoDay(d) + "," + app.packageName + "," + code + "," + figures(total, share) + "\n";
    }
    return out;
}

// Expects valid UTF-8 and starts the result with the byte order mark FF FE. U+00E9, stored as C3
// A9, becomes E9 00.
std::string utf16le(std::string_view utf8) {
    std::string out = "\xFF\xFE";
    auto unitOut = [&](unsigned u) {
        out += static_cast<char>(u & 0xff);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = c;
        int extra = 0;
        // The lead byte tells how many bytes follow and holds the top bits. The longest form is
        // tested first, since each test is only a lower bound.
        if (c >= 0xf0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xe0) {
            cp = c & 0x0f;
            extra = 2;
        } else if (c >= 0xc0) {
            cp = c & 0x1f;
            extra = 1;
        }
        ++i;
        // Each following byte adds six bits; the size check stops a sequence cut off at the end of
        // the text from reading past it.
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3f);
        // Beyond 16 bits a surrogate pair is needed: U+1F60D less 0x10000 is 0xF60D, which splits
        // into D83D and DE0D.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unitOut(0xd800 | (cp >> 10));
            unitOut(0xdc00 | (cp & 0x3ff));
        } else {
            unitOut(cp);
        }
    }
    return out;
}

Vitals vitals(const Profile& app, Day day) {
    Vitals v;
    if (day < app.firstDay || day > app.lastDay) return v;
    const std::string& pkg = app.packageName;
    const std::uint64_t k = dayKey(day);
    // Each app has its own typical stability; days scatter around it.
    const double crash = 0.002 + 0.018 * unit(pkg, 20) * unit(pkg, 21);
    const double anr = 0.001 + 0.006 * unit(pkg, 22);
    v.crashRate = crash * (0.6 + 0.8 * unit(pkg, 23, k));
    // A share of the full rate, 55 to 75 %, so it cannot exceed it; the ANR pair works likewise
    // with 40 to 70 %.
    v.userPerceivedCrashRate = v.crashRate * (0.55 + 0.2 * unit(pkg, 24, k));
    v.anrRate = anr * (0.6 + 0.8 * unit(pkg, 25, k));
    v.userPerceivedAnrRate = v.anrRate * (0.4 + 0.3 * unit(pkg, 26, k));
    v.distinctUsers = roundToInt(installs(app, day).activeDeviceInstalls * (0.25 + 0.1 * unit(pkg, 27, k)));
    return v;
}

std::int64_t versionCode(const Profile& app) {
    // 10 to 199, high enough that the few versions subtracted in issues() and reviews() leave a
    // positive code.
    return 10 + static_cast<std::int64_t>(draw(app.packageName, 30) % 190);
}

std::string versionName(std::int64_t code) {
    // 137 becomes 2.13.7 and 10 becomes 2.1.0.
    return "2." + std::to_string(code / 10) + "." + std::to_string(code % 10);
}

std::vector<Issue> issues(const Profile& app) {
    std::vector<Issue> out;
    if (app.firstDay > app.lastDay) return out;
    static constexpr struct {
        const char* type;
        const char* cause;
        const char* location;
        const char* frame;
    } kinds[] = {
        {"CRASH", "java.lang.NullPointerException", "com.example.ui.MainActivity.onResume",
         "MainActivity.kt:88"},
        {"CRASH", "java.lang.IllegalStateException", "androidx.fragment.app.FragmentManager.checkStateLoss",
         "FragmentManager.java:1544"},
        {"ANR", "Input dispatching timed out", "android.os.MessageQueue.nativePollOnce", "MessageQueue.java"},
        {"CRASH", "java.lang.OutOfMemoryError", "android.graphics.BitmapFactory.decodeStream",
         "BitmapFactory.java:745"},
        {"CRASH", "android.database.sqlite.SQLiteDatabaseLockedException", "com.example.data.Store.write",
         "Store.kt:212"},
        {"ANR", "Broadcast of Intent { act=android.intent.action.BOOT_COMPLETED }",
         "com.example.sync.BootReceiver.onReceive", "BootReceiver.kt:31"},
        {"CRASH", "java.lang.IndexOutOfBoundsException", "com.example.ui.ListAdapter.getItem",
         "ListAdapter.kt:57"},
        {"CRASH", "SIGSEGV", "libapp.so (render_frame+112)", "libapp.so"},
        {"ANR", "executing service com.example/.sync.SyncService", "com.example.sync.SyncService.onCreate",
         "SyncService.kt:40"},
    };
    const std::string& pkg = app.packageName;
    // 2 to 8 issues, fewer than the nine kinds, so taking consecutive rows gives an app no kind
    // twice.
    const int count = 2 + static_cast<int>(draw(pkg, 40) % 7);
    const std::int64_t version = versionCode(app);
    const Day last = std::min(app.lastDay, today() - days(1)); // reports of today are not in yet
    for (int i = 0; i < count; ++i) {
        const auto& kind = kinds[(draw(pkg, 41) + i) % std::size(kinds)];
        Issue issue;
        char id[24];
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(draw(pkg, 42, i)));
        issue.id = id;
        issue.type = kind.type;
        issue.cause = kind.cause;
        issue.location = kind.location;
        // The expected number of reports falls to 0.45 of the one before. At scale 100 the first
        // issue gets 126 to 376 and the second 57 to 170, so the order is only roughly descending.
        issue.reports = 1 + roundToInt(app.scale * 2.5 * std::pow(0.45, i) * (0.5 + unit(pkg, 43, i)));
        // 40 to 89 % of the reports; whole-number division turns 1 * 40 / 100 into 0, hence the
        // minimum of 1.
        issue.users = std::max<std::int64_t>(1, issue.reports * (40 + draw(pkg, 44, i) % 50) / 100);
        const Day seen = last - days(static_cast<int>(draw(pkg, 45, i) % (i < 2 ? 2 : 20)));
        const int minute = static_cast<int>(draw(pkg, 46, i) % (24 * 60));
        issue.lastReport = isoDay(seen) + "T" + twoDigits(minute / 60) + ":" + twoDigits(minute % 60) + ":" +
                           twoDigits(static_cast<unsigned>(draw(pkg, 47, i) % 60)) + "Z";
        issue.firstVersion =
            std::max<std::int64_t>(1, version - static_cast<std::int64_t>(draw(pkg, 48, i) % 6));
        issue.lastVersion = version;
        const std::string where(kind.location);
        const auto dot = where.rfind('.');
        // Used by the ANR text alone, to put run in place of the method:
        // com.example.sync.SyncService.onCreate gives com.example.sync.SyncService.run.
        issue.reportText = std::string(kind.type) == "ANR"
                               ? "\"main\" tid=1 Native\n  at " + where + " (Native method)\n  at " +
                                     where.substr(0, dot) + ".run(" + kind.frame + ")\n"
                               : std::string("Exception ") + kind.cause + ": sandbox failure #" +
                                     std::to_string(i + 1) + "\n  at " + where + "(" + kind.frame +
                                     ")\n  at android.app.ActivityThread.main(ActivityThread.java:8177)\n";
        out.push_back(std::move(issue));
    }
    return out;
}

std::vector<Review> reviews(const Profile& app, Day today) {
    std::vector<Review> out;
    if (app.release != Release::Live) return out;
    static constexpr const char* authors[] = {"Ayşe Yılmaz",
                                              "John Carter",
                                              "Maria Gonzalez",
                                              "Lukas Becker",
                                              "Priya Sharma",
                                              "Kenji Watanabe",
                                              "A Google user",
                                              "Sophie Martin",
                                              "Mehmet Demir",
                                              "Olivia Brown",
                                              " ",
                                              "Chen Wei"};
    // Picked by position in the loop below, so the order of rows matters: row 2 is for three
    // stars, and four or five stars take rows 3, 4, 6 or 7.
    static constexpr const char* texts[][2] = {
        {"Crashes every time I open it. Please fix!", "en"},
        {"Too many ads since the last update.", "en"},
        {"Works, but sync is slow.", "en"},
        {"Nice app, does what it says.", "en"},
        {"Love it! Exactly what I needed. 😍", "en"},
        {"Stürzt nach dem Update ständig ab.", "de"},
        {"Çok güzel bir uygulama, teşekkürler!", "tr"},
        {"Me encanta, muy útil.", "es"},
    };
    static constexpr struct {
        const char* device;
        const char* product;
    } devices[] = {{"a52q", "a52q (Galaxy A52)"},
                   {"oriole", "oriole (Pixel 6)"},
                   {"OP5958L1", "OP5958L1 (OnePlus 11)"},
                   {"lavender", "lavender (Redmi Note 7)"},
                   {"husky", "husky (Pixel 8 Pro)"}};
    const std::string& pkg = app.packageName;
    // Bigger apps get more reviews, with the size part capped at 280, so live profiles from
    // makeProfile() have between 7 and 325.
    const int count =
        6 + static_cast<int>(draw(pkg, 50) % 40) + static_cast<int>(std::min(app.scale / 12, 280.0));
    // Midnight UTC at the start of `today`. Review times count back from it, so the same reviews
    // come out all day long.
    const std::int64_t anchor = epochSeconds(today);
    const std::int64_t version = versionCode(app);
    for (int i = 0; i < count; ++i) {
        Review r;
        char id[40];
        std::snprintf(id, sizeof id, "gp:AOqpTO%016llx", static_cast<unsigned long long>(draw(pkg, 51, i)));
        r.id = id;
        r.author = authors[draw(pkg, 52, i) % std::size(authors)];
        const double u = unit(pkg, 53, i);
        // Gives about 12 % one star, 8 % two, 12 % three, 23 % four and 45 % five.
        r.stars = u < 0.12 ? 1 : u < 0.2 ? 2 : u < 0.32 ? 3 : u < 0.55 ? 4 : 5;
        // Low ratings complain, high ones praise.
        const auto& text =
            texts[r.stars <= 2   ? draw(pkg, 54, i) % 2 + (draw(pkg, 55, i) % 3 == 0 ? 5 : 0)
                  : r.stars == 3 ? 2
                                 : 3 + draw(pkg, 56, i) % 2 + (draw(pkg, 57, i) % 4 == 0 ? 3 : 0)];
        r.text = text[0];
        r.language = text[1];
        r.seconds = anchor - 60 - static_cast<std::int64_t>(draw(pkg, 58, i) % (7 * 86400));
        r.appVersionCode = version - static_cast<std::int64_t>(draw(pkg, 59, i) % 3);
        r.appVersionName = versionName(r.appVersionCode);
        const auto& device = devices[draw(pkg, 60, i) % std::size(devices)];
        r.device = device.device;
        r.productName = device.product;
        r.androidOsVersion = 28 + static_cast<int>(draw(pkg, 61, i) % 7);
        if (draw(pkg, 62, i) % 10 < 3) {
            r.reply = r.stars <= 3 ? "Sorry about that! We are on it; please write to support@example.com."
                                   : "Thank you for the kind words!";
            // One to 25 hours after the review, but before the anchor. The capped time still falls
            // after the review, which is at least 60 seconds older than the anchor.
            r.replySeconds =
                std::min(anchor - 1, r.seconds + 3600 + static_cast<std::int64_t>(draw(pkg, 63, i) % 86400));
        }
        out.push_back(std::move(r));
    }
    std::sort(out.begin(), out.end(), [](const Review& a, const Review& b) { return a.seconds > b.seconds; });
    return out;
}

// Works from the id and scale alone and does not look at the app's lifetime, so the caller chooses
// which days have earnings.
Earnings earnings(std::string_view admobAppId, double scale, Day day) {
    Earnings e;
    const std::uint64_t k = dayKey(day);
    const double ecpm = 0.6 + 3.0 * unit(admobAppId, 70); // USD per thousand impressions
    const double fill = 0.8 + 0.17 * unit(admobAppId, 71);
    // The chain is built backwards, from impressions to matched to requests, dividing by rates
    // below 1, so requests >= matched >= impressions holds.
    e.impressions = roundToInt(scale * 35 * (0.8 + 0.4 * unit(admobAppId, 72, k)));
    e.matched = roundToInt(static_cast<double>(e.impressions) / (0.85 + 0.1 * unit(admobAppId, 73, k)));
    e.requests = roundToInt(static_cast<double>(e.matched) / fill);
    // Millionths of a dollar: dividing by 1000 impressions and multiplying by 1000000 leaves a
    // factor of 1000. 2000 impressions at 1.50 USD make 3000000 micros, or 3 USD, before the daily
    // factor.
    e.micros =
        roundToInt(static_cast<double>(e.impressions) * ecpm * 1000 * (0.8 + 0.4 * unit(admobAppId, 74, k)));
    e.clicks = roundToInt(static_cast<double>(e.impressions) * 0.012);
    return e;
}

bool readDate(simdjson::dom::element e, Day& out) {
    int64_t y = 0, m = 0, d = 0;
    // get() returns an error code that is 0 on success, so a missing or non-integer field ends
    // here with `out` untouched.
    if (e["year"].get_int64().get(y) || e["month"].get_int64().get(m) || e["day"].get_int64().get(d))
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(y)),
                                          std::chrono::month(static_cast<unsigned>(m)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    // Written before the validity check, so after a false result for a date such as 30 February
    // `out` has changed and must not be used.
    out = std::chrono::sys_days(ymd);
    return ymd.ok();
}

} // namespace sandbox
