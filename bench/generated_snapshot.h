#pragma once

// A large, deterministic snapshot shaped like a busy developer account, for the file benchmarks.

#include "core/DateTime.h"
#include "core/Records.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace generated {

// splitmix64: the same sequence on every platform and standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool chance(double p) { return unit() < p; }
    template <class C> const auto& pick(const C& c) { return c[next() % std::size(c)]; }

private:
    std::uint64_t s_;
};

inline constexpr int kApps = 200;
inline constexpr int kReviews = 100'000;
inline constexpr int kDays = 90;
inline constexpr int kAdMobApps = 150;

// Today by the machine's clock, which the screens read: the figures fill their periods, as after a refresh.
inline const QDate kToday = QDate::currentDate();
inline constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

inline std::int64_t dayMicros(QDate d) {
    return (d.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kMicrosPerDay;
}

inline constexpr std::string_view kEnglish[] = {
    "great",   "app",     "love",    "it",       "but",
    "the",     "latest",  "update",  "keeps",    "crashing",
    "when",    "I",       "open",    "settings", "please",
    "fix",     "this",    "works",   "fine",     "on",
    "my",      "phone",   "battery", "drain",    "ads",
    "are",     "too",     "many",    "would",    "recommend",
    "useless", "since",   "version", "widget",   "dark",
    "mode",    "sync",    "login",   "fails",    "again",
    "thanks",  "for",     "quick",   "support",  "notifications",
    "stopped", "working", "after",   "tablet",   "backup",
    "export",  "to",      "PDF",     "is",       "missing",
    "a",       "lot",     "of",      "features", "simple",
    "and",     "clean",   "design",
};
inline constexpr std::string_view kTurkish[] = {
    "harika",      "uygulama", "çok",           "güzel",       "ama",         "reklamlar",   "fazla",
    "şikayetim",   "yok",      "güncellemeden", "sonra",       "açılmıyor",   "lütfen",      "düzeltin",
    "teşekkürler", "işime",    "yarıyor",       "beğendim",    "kötü",        "değil",       "şarj",
    "çabuk",       "bitiyor",  "giriş",         "yapamıyorum", "ödeme",       "sorunu",      "İyi",
    "günler",      "ölçüm",    "doğru",         "çalışıyor",   "değiştirdim", "bildirimler", "gelmiyor",
    "karanlık",    "mod",      "eklenmeli",     "yedekleme",   "özelliği",    "ücretsiz",    "sürüm",
};
inline constexpr std::string_view kEmoji[] = {"😀", "👍", "🔥", "😡", "❤️", "🙏", "⭐", "🤔", "💯", "😍"};
inline constexpr std::string_view kAuthors[] = {
    "A Google user", "Ayşe Yılmaz",   "Mehmet Öztürk", "Çağrı Şahin",         "Zeynep Güneş", "John Smith",
    "Maria Garcia",  "Emre Doğan",    "Li Wei",        "Fatma Kılıç",         "Alex",         "Gökhan Ünal",
    "Sarah O'Neil",  "İbrahim Çelik", "Priya Patel",   "Tom \"Tommy\" Baker",
};
inline constexpr std::string_view kCountries[] = {
    "US", "TR", "DE", "GB", "FR", "IN", "BR", "ID", "RU", "JP", "KR", "MX", "ES", "IT",
    "NL", "PL", "SA", "AE", "EG", "PK", "BD", "VN", "TH", "PH", "MY", "CA", "AU", "AR",
    "CO", "UA", "AZ", "KZ", "IR", "IQ", "NG", "ZA", "SE", "NO", "CH", "AT",
};
inline constexpr std::string_view kLanguages[] = {"en_US", "tr_TR", "de_DE", "en_GB",
                                                  "es_ES", "pt_BR", "ru_RU"};
inline constexpr std::string_view kDevices[] = {"a52q",    "OnePlus8Pro", "beyond1",  "redfin", "m21",
                                                "RMX2001", "star2lte",    "lavender", "HWELE",  "a12"};
inline constexpr std::string_view kTitleWords[] = {
    "Pocket", "Ledger", "Fit",  "Tracker", "Notes", "Çiçek", "Sulama", "Quick", "Scan",  "Budget",
    "Sleep",  "Timer",  "Word", "Puzzle",  "Namaz", "Vakti", "Recipe", "Box",   "Habit", "Daily",
};
inline constexpr std::string_view kTracks[] = {"production", "beta", "alpha", "internal"};
inline constexpr std::string_view kReleaseStatus[] = {"completed", "inProgress", "halted", "draft"};
inline constexpr std::string_view kCauses[] = {
    "java.lang.NullPointerException: Attempt to invoke virtual method 'int java.lang.String.length()' on "
    "a null object reference",
    "java.lang.IllegalStateException: Fragment not attached to a context.",
    "android.app.RemoteServiceException$ForegroundServiceDidNotStartInTimeException",
    "Input dispatching timed out (Waiting to send non-key event because the touched window has not "
    "finished processing certain input events)",
    "kotlinx.coroutines.JobCancellationException: Job was cancelled",
    "java.lang.OutOfMemoryError: Failed to allocate a 16777232 byte allocation",
};

inline std::string randomToken(Rng& rng, int n) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += alphabet[rng.next() % 64];
    return s;
}

inline std::string digits(Rng& rng, int n) {
    std::string s(1, static_cast<char>('1' + rng.next() % 9));
    while (static_cast<int>(s.size()) < n)
        s += static_cast<char>('0' + rng.next() % 10);
    return s;
}

// Free text of about `target` bytes (never more than `limit`), in English or Turkish, with the emoji,
// quotes and line breaks that real reviews carry.
inline std::string prose(Rng& rng, size_t target, size_t limit) {
    const bool turkish = rng.chance(0.35);
    const bool emojiHeavy = rng.chance(0.08);
    std::string s;
    s.reserve(target + 32);
    bool sentenceStart = true;
    bool inQuote = false;
    while (s.size() < target) {
        if (!s.empty()) s += ' ';
        if (!inQuote && rng.chance(0.03)) {
            s += '"';
            inQuote = true;
        }
        if (emojiHeavy ? rng.chance(0.25) : rng.chance(0.02))
            s += rng.pick(kEmoji);
        else
            s += turkish ? rng.pick(kTurkish) : rng.pick(kEnglish);
        if (inQuote && rng.chance(0.3)) {
            s += '"';
            inQuote = false;
        }
        sentenceStart = rng.chance(0.12);
        if (sentenceStart) {
            s += rng.chance(0.8) ? '.' : '!';
            if (rng.chance(0.15)) s += rng.chance(0.7) ? "\n" : "\n\n";
            if (rng.chance(0.005)) s += "\\o/";
            if (rng.chance(0.003)) s += '\t';
        }
    }
    if (inQuote) s += '"';
    if (s.size() > limit) {
        size_t cut = limit;
        // Cut on a character boundary, never inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        s.resize(cut);
    }
    return s;
}

// Between 20 and 600 bytes, mostly short.
inline size_t reviewLength(Rng& rng) {
    return 20 + static_cast<size_t>(580 * std::pow(rng.unit(), 2.2));
}

inline Review review(Rng& rng, bool ios, std::int64_t newestUs) {
    ReviewFields r;
    r.id = ios ? digits(rng, 11) : "gp:AOqpTO" + randomToken(rng, 80);
    r.author = ios ? std::string(rng.pick(kAuthors)) + digits(rng, 3) : std::string(rng.pick(kAuthors));
    const double u = rng.unit();
    r.stars = u < 0.15 ? 1 : u < 0.22 ? 2 : u < 0.32 ? 3 : u < 0.5 ? 4 : 5;
    r.text = prose(rng, reviewLength(rng), 600);
    if (r.text.size() < 20) r.text += " ok ok ok ok ok ok ok";
    // Spread over the last year; Play gives whole seconds or milliseconds.
    std::int64_t us = newestUs - rng.range(0, 365LL * 86'400) * 1'000'000;
    if (!ios && rng.chance(0.3)) us += rng.range(1, 999) * 1000;
    r.time = ios ? DateTime::fromUtcMicros(us) : DateTime::localFromMicros(us);
    if (!ios) {
        if (rng.chance(0.95)) r.language = std::string(rng.pick(kLanguages));
        if (rng.chance(0.9)) r.device = std::string(rng.pick(kDevices));
    }
    if (rng.chance(0.85))
        r.appVersion = std::to_string(rng.range(1, 5)) + "." + std::to_string(rng.range(0, 20)) + "." +
                       std::to_string(rng.range(0, 9));
    if (rng.chance(0.5)) {
        std::string reply = rng.chance(0.4) ? "Merhaba, " : "Hi, thanks for the feedback! ";
        reply += prose(rng, static_cast<size_t>(rng.range(40, 350)), 350);
        r.reply = std::move(reply);
        // A few hours to two days after the review, without drawing: the rest of the data stays as it was.
        r.replyTime = r.time.addMicros(static_cast<std::int64_t>(r.reply->size() % 48 + 1) * 3'600'000'000);
    }
    return Review(r);
}

// How big an account is.
struct Size {
    int apps = kApps;
    int reviews = kReviews;
};
// A studio publishing hundreds of apps.
inline constexpr Size kStudio{1'000, 500'000};

// Review counts per app: Zipf-like, so a few apps hold most of them, summing to `size.reviews`.
inline std::vector<int> reviewCounts(Rng& rng, Size size) {
    const int n = size.apps;
    std::vector<int> rank(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rank[static_cast<std::size_t>(i)] = i;
    for (int i = n - 1; i > 0; --i)
        std::swap(rank[static_cast<std::size_t>(i)], rank[rng.next() % static_cast<std::uint64_t>(i + 1)]);
    std::vector<double> weight(static_cast<std::size_t>(n));
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += weight[static_cast<std::size_t>(i)] = std::pow(rank[static_cast<std::size_t>(i)] + 1, -1.3);
    std::vector<int> counts(static_cast<std::size_t>(n));
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += counts[static_cast<std::size_t>(i)] =
            static_cast<int>(size.reviews * weight[static_cast<std::size_t>(i)] / total);
    counts[static_cast<std::size_t>(std::find(rank.begin(), rank.end(), 0) - rank.begin())] +=
        size.reviews - sum;
    return counts;
}

inline double rate(Rng& rng, double scale) {
    return std::round(rng.unit() * scale * 1e10) / 1e10;
}

inline Snapshot snapshot(Size size = {}) {
    Rng rng(20250630);
    Snapshot s;
    const std::int64_t nowUs = dayMicros(kToday) + (6 * 3600 + 15 * 60) * 1'000'000LL;
    s.at = DateTime::fromUtcMicros(nowUs);
    const auto counts = reviewCounts(rng, size);

    std::vector<AppData> apps;
    apps.reserve(static_cast<std::size_t>(size.apps));
    std::vector<std::string> appleIds;
    for (int i = 0; i < size.apps; ++i) {
        AppData a;
        const bool ios = i % 25 == 3;
        const std::string w1(rng.pick(kTitleWords)), w2(rng.pick(kTitleWords));
        a.app.title = w1 + " " + w2 + (rng.chance(0.3) ? " Pro" : "");
        std::string slug;
        for (char c : w1 + w2)
            if (c >= 'A' && c <= 'Z')
                slug += static_cast<char>(c - 'A' + 'a');
            else if (c >= 'a' && c <= 'z')
                slug += c;
        if (ios) {
            a.app.packageName = digits(rng, 10);
            a.app.platform = StorePlatform::ios;
            a.app.bundleId = "com.studio" + std::to_string(i % 7) + "." + slug + std::to_string(i);
            appleIds.push_back(a.app.packageName);
        } else {
            a.app.packageName = "com.studio" + std::to_string(i % 7) + "." + slug + std::to_string(i);
        }
        const double st = rng.unit();
        a.status = st < 0.85   ? AppStatus::live
                   : st < 0.9  ? AppStatus::pending
                   : st < 0.95 ? AppStatus::testing
                               : AppStatus::removed;
        std::vector<TrackRelease> releases;
        for (int n = static_cast<int>(rng.range(2, 6)); n > 0; --n) {
            TrackRelease r;
            r.track = rng.pick(kTracks);
            r.status = rng.pick(kReleaseStatus);
            const auto code = rng.range(100, 999);
            if (rng.chance(0.9))
                r.name = std::to_string(code / 100) + "." + std::to_string(code / 10 % 10) + "." +
                         std::to_string(code % 10) + " (" + std::to_string(code) + ")";
            r.versionCodes.push_back(std::to_string(code));
            if (rng.chance(0.2)) r.versionCodes.push_back(std::to_string(code + 1));
            releases.push_back(std::move(r));
        }
        a.releases = std::move(releases);
        a.iconUrl = "https://play-lh.googleusercontent.com/" + randomToken(rng, 86);
        if (rng.chance(0.6)) a.featureUrl = "https://play-lh.googleusercontent.com/" + randomToken(rng, 86);
        if (!ios && rng.chance(0.9))
            a.consoleCheckedAt = DateTime::localFromMicros(nowUs - rng.range(0, 3600) * 1'000'000);

        // Popularity drives installs; review-heavy apps are the big ones.
        const double scale = 50.0 + counts[i] * 20.0;
        std::vector<InstallDay> installs;
        std::vector<VitalsDay> vitals;
        for (int d = kDays; d >= 1; --d) {
            const QDate day = kToday.addDays(-d);
            InstallDay in;
            in.day = day;
            in.installs = static_cast<std::int64_t>(scale * (0.5 + rng.unit()));
            in.uninstalls = static_cast<std::int64_t>(in.installs * 0.4 * rng.unit());
            in.active = static_cast<std::int64_t>(scale * 30 * (0.9 + 0.2 * rng.unit()));
            installs.push_back(in);
            if (ios) continue;
            VitalsDay v;
            v.day = day;
            // Vitals lag two days, and the user-perceived rates are often withheld.
            if (d > 2) {
                if (rng.chance(0.95)) v.crashRate = rate(rng, 0.02);
                if (rng.chance(0.8)) v.userPerceivedCrashRate = rate(rng, 0.01);
                if (rng.chance(0.9)) v.anrRate = rate(rng, 0.01);
                if (rng.chance(0.8)) v.userPerceivedAnrRate = rate(rng, 0.005);
                if (rng.chance(0.95)) v.users = static_cast<std::int64_t>(scale * 25 * rng.unit());
            }
            vitals.push_back(v);
        }
        a.installs = std::move(installs);
        a.vitals = std::move(vitals);

        std::vector<CountryInstalls> countries;
        const int nCountries = static_cast<int>(rng.range(10, 30));
        for (int c = 0; c < nCountries; ++c)
            countries.push_back({std::string(kCountries[c]), static_cast<std::int64_t>(scale * 90 / (c + 1)),
                                 static_cast<std::int64_t>(scale * 30 / (c + 1))});
        a.countries = std::move(countries);

        std::vector<ErrorIssue> issues;
        for (int n = ios ? 0 : static_cast<int>(rng.range(0, 20)); n > 0; --n) {
            ErrorIssue e;
            e.id = "apps/" + a.app.packageName + "/errorIssues/" + randomToken(rng, 32);
            e.type = rng.chance(0.7) ? "CRASH" : "APPLICATION_NOT_RESPONDING";
            e.cause = rng.pick(kCauses);
            e.location = a.app.packageName + ".ui.MainActivity.onCreate";
            e.reports = rng.range(1, 5000);
            e.users = rng.range(1, e.reports);
            if (rng.chance(0.9))
                e.lastSeen = DateTime::fromUtcMicros(nowUs - rng.range(0, 90 * 86'400) * 1'000'000);
            issues.push_back(std::move(e));
        }
        a.issues = std::move(issues);

        std::vector<Review> reviews;
        reviews.reserve(counts[i]);
        for (int n = 0; n < counts[i]; ++n)
            reviews.push_back(review(rng, ios, nowUs));
        std::sort(reviews.begin(), reviews.end(),
                  [](const Review& x, const Review& y) { return x.time() > y.time(); });
        a.reviews = std::move(reviews);
        apps.push_back(std::move(a));
    }

    // Three in four apps carry ads, as in the busy account.
    const int admobApps = kAdMobApps * size.apps / kApps;
    std::vector<AdMobApp> admob;
    for (int i = 0; i < admobApps; ++i) {
        const AppData& a = apps[i];
        AdMobApp m{"ca-app-pub-" + digits(rng, 16) + "~" + digits(rng, 10), a.app.title, std::nullopt};
        if (i % 15 != 0) m.packageName = a.app.packageName;
        admob.push_back(std::move(m));
    }
    std::vector<RevenueDay> revenue;
    revenue.reserve(static_cast<std::size_t>(kDays * admobApps));
    for (int d = kDays; d >= 1; --d)
        for (const auto& m : admob) {
            RevenueDay r;
            r.day = kToday.addDays(-d);
            r.adMobAppId = m.id;
            r.requests = rng.range(100, 200'000);
            r.matchedRequests = static_cast<std::int64_t>(r.requests * (0.6 + 0.4 * rng.unit()));
            r.impressions = static_cast<std::int64_t>(r.matchedRequests * (0.3 + 0.6 * rng.unit()));
            r.earnings = static_cast<double>(r.impressions * rng.range(50, 4000)) / 1e6;
            revenue.push_back(std::move(r));
        }
    s.admobApps = std::move(admob);
    s.revenue = std::move(revenue);
    s.apps = std::move(apps);

    s.errors = {{.source = Source::reviews,
                 .app = s.apps[7].app.title,
                 .failure = {FailureKind::google, 503, "Service Unavailable"}},
                {.source = Source::stability,
                 .app = s.apps[3].app.title,
                 .failure = {FailureKind::google, 403, "The caller does not have permission"}},
                {.source = Source::admob, .failure = {FailureKind::signIn, 400, "invalid_grant"}}};

    for (int d = 1; d <= kDays; ++d) {
        std::vector<IosSale> sales;
        for (const auto& id : appleIds)
            for (int c = 0, n = static_cast<int>(rng.range(5, 25)); c < n; ++c)
                if (const auto units = rng.range(0, 400 / (c + 1)); units > 0)
                    sales.push_back({id, std::string(kCountries[c]), units});
        s.iosSales.emplace_back(dayKey(kToday.addDays(-d)), std::move(sales));
    }
    return s;
}

} // namespace generated
