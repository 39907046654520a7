/*
 * Runs whole refreshes against the sandbox and checks what ends up in the snapshot when sources
 * answer, fail, stall or send garbage. The usual course is a first refresh with no previous
 * snapshot, then a change to the settings, the key or the server's faults, then a second refresh
 * that is given the first result. What a source can't deliver must be carried over from that
 * previous snapshot and reported as an error. Errors are held as data and worded on demand, so
 * tests switch the language between refreshing and reading. Several tests also read the saved
 * snapshot back from disk.
 */
#include "integration/SandboxFixture.h"
#include "present/FailureText.h"
#include "refresh/Repository.h"
#include "sandbox/SandboxData.h"
#include "support/MarkingProtection.h"
#include "support/ScopedLang.h"

#include <QJsonDocument>
#include <set>

namespace {
// The failed sources as the errors dialog words them, in the language in force.
OrderedMap<std::string> worded(const Snapshot& s) {
    OrderedMap<std::string> out;
    for (const SourceFailure& f : s.errors)
        out.emplace_back(sourceLabel(f), sourceMessage(f));
    return out;
}

// A refresh against the sandbox's dozen apps, with instant retries that are counted.
struct RefreshFixture : SandboxFixture {
    // Delays the repository asked for, in milliseconds and in order; the replaced `wait` below
    // records them and returns at once.
    std::vector<int> waits;
    std::unique_ptr<HttpClient> client;
    // Shared with the repository, so a test can lock the secret store under a running one by
    // clearing `available`.
    std::shared_ptr<MarkingProtection> protection = std::make_shared<MarkingProtection>();
    std::unique_ptr<Repository> repo;

    // `idleMs` is how long a connection may stay silent before it fails.
    explicit RefreshFixture(int idleMs = NetworkClient::kIdleTimeoutMs) {
        // The client identity and the refresh token must be on disk before `restore()` below reads
        // them.
        importClient();
        storeRefreshToken();
        AuthEnvironment authEnv = env();
        authEnv.newHttp = [idleMs] { return std::make_unique<NetworkClient>(idleMs); };
        // This `Auth` is a temporary and gone after the statement; the client it returns lives on
        // in the member and serves each refresh.
        client = await(Auth(CredentialFiles(files, protection), std::move(authEnv)).restore());
        put("endpoints.json", sandbox.endpointsJson());
        // `Endpoints::load` reads the file written just above, so the order matters. From here on
        // the local `env` hides the inherited `env()`, which is why that one is called earlier.
        RefreshEnvironment env{.endpoints = Endpoints::load(files)};
        env.newPlainClient = [idleMs] { return std::make_unique<NetworkClient>(idleMs); };
        env.wait = [this](int ms) -> QCoro::Task<> {
            waits.push_back(ms);
            co_return;
        };
        repo = std::make_unique<Repository>(files, protection, std::move(env));
    }
    // Runs before the base destructor, which lets go of closed clients before the sandbox waits
    // for its connections. The client therefore has to be closed here.
    ~RefreshFixture() {
        if (client) client->close();
    }
    Snapshot refresh(const std::optional<Snapshot>& previous) {
        return await(repo->refresh(*client, previous));
    }

    // The reference points into `s`, so the snapshot must outlive it. An unknown package throws,
    // which fails the test at once instead of going on with a wrong app.
    const AppData& app(const Snapshot& s, const std::string& package) {
        for (const auto& a : s.apps)
            if (a.app.packageName == package) return a;
        throw std::runtime_error("no app " + package);
    }
    // Picks the first catalogue app in the given release state, so tests name a state and don't
    // depend on package names.
    std::string packageOf(sandbox::Release release) {
        for (const auto& a : sandbox.catalog().apps())
            if (sandbox.catalog().profile(a.packageName).release == release) return a.packageName;
        throw std::runtime_error("no such app");
    }
};
} // namespace

TEST(Refresh, FirstRefreshCollectsEverySourceAndSavesTheSnapshot) {
    const ScopedLang lang(AppLang::en);
    RefreshFixture f;
    f.put("settings.json", R"({"buckets":[" pubsite_prod_111 ","gs://pubsite_prod_222/stats/installs"]})");
    const Snapshot s = f.refresh(std::nullopt);

    ASSERT_EQ(s.apps.size(), f.sandbox.catalog().apps().size());
    // Titles are ordered without regard to case, and equal neighbours are allowed.
    for (size_t i = 1; i < s.apps.size(); ++i)
        EXPECT_LE(QString::fromStdString(s.apps[i - 1].app.title).toLower(),
                  QString::fromStdString(s.apps[i].app.title).toLower());
    const AppData& live = f.app(s, f.packageOf(sandbox::Release::Live));
    EXPECT_EQ(live.status, AppStatus::live);
    EXPECT_FALSE(live.vitals.isEmpty());
    EXPECT_FALSE(live.installs.isEmpty());
    EXPECT_FALSE(live.countries.isEmpty());
    EXPECT_FALSE(live.reviews.isEmpty());
    EXPECT_FALSE(live.releases.isEmpty());
    EXPECT_TRUE(live.iconUrl);
    EXPECT_TRUE(live.consoleCheckedAt);
    EXPECT_EQ(f.app(s, f.packageOf(sandbox::Release::InReview)).status, AppStatus::pending);
    EXPECT_EQ(f.app(s, f.packageOf(sandbox::Release::Testing)).status, AppStatus::testing);
    EXPECT_EQ(f.app(s, f.packageOf(sandbox::Release::Draft)).status, AppStatus::draft);
    EXPECT_EQ(f.app(s, f.packageOf(sandbox::Release::Suspended)).status, AppStatus::removed);
    EXPECT_FALSE(s.admobApps.isEmpty());
    EXPECT_FALSE(s.revenue.isEmpty());
    for (const auto& [label, message] : worded(s))
        ADD_FAILURE() << label << ": " << message;
    // Edits opened at the publisher during the refresh must be closed again by its end.
    EXPECT_EQ(f.sandbox.publisher().openEdits(), 0);
    // Comparing whole snapshots covers the round trip through the file: a field that is not saved
    // or not read back breaks the equality.
    EXPECT_EQ(await(f.repo->cached()), s);
}

TEST(Refresh, FailingSourcesKeepThePreviousFiguresFieldByField) {
    RefreshFixture f;
    // The literals join into one object whose `overrides` holds two marks: the package of an app
    // the sandbox reports as live, and "1234567890", which is no package of the catalogue. The
    // first must go once the store shows the app live; the second must survive.
    f.put("settings.json", R"({"buckets":["pubsite_prod_111","pubsite_prod_222"],)"
                           R"("overrides":{")" +
                               f.packageOf(sandbox::Release::Live) +
                               R"(":"rejected","1234567890":"rejected"}})");
    ScopedLang lang(AppLang::en);
    const Snapshot first = f.refresh(std::nullopt);
    EXPECT_EQ(f.get("settings.json").find(f.packageOf(sandbox::Release::Live)), std::string::npos)
        << "the mark of a live app is dropped";
    EXPECT_NE(f.get("settings.json").find("1234567890"), std::string::npos) << "other marks stay";

    // Stability fails for good, reviews are refused, AdMob and the app list are down.
    f.sandbox.faults().add({.pathPrefix = "/v1beta1/apps", .status = 503, .times = -1});
    // With `times = -1` a fault is not used up, so retries can't get past it. The `/v1beta1/apps`
    // prefix above matches both the app list at `/v1beta1/apps:search` and the per-app paths under
    // `/v1beta1/apps/`, so one fault takes down two kinds of source.
    f.sandbox.faults().add({.pathPrefix = "/v1/accounts", .status = 500, .times = -1});
    f.sandbox.faults().add({.pathPrefix = "/androidpublisher/v3/applications/", .status = 403, .times = -1});
    lang.set(AppLang::tr);
    // Drops delays left from the first refresh, so those checked at the end belong to the failing
    // one.
    f.waits.clear();
    const Snapshot second = f.refresh(first);
    lang.set(AppLang::en);

    ASSERT_EQ(second.apps.size(), first.apps.size()) << "the previous app list is worked on again";
    // Apps are compared by position, which also requires the order to stay the same.
    for (size_t i = 0; i < first.apps.size(); ++i) {
        const AppData& was = first.apps[i];
        const AppData& now = second.apps[i];
        EXPECT_EQ(now.app, was.app);
        EXPECT_EQ(now.vitals, was.vitals) << was.app.title;
        EXPECT_EQ(now.issues, was.issues) << was.app.title;
        EXPECT_EQ(now.reviews, was.reviews) << was.app.title;
        EXPECT_EQ(now.installs, was.installs) << was.app.title;
        EXPECT_EQ(now.releases, was.releases) << was.app.title;
    }
    EXPECT_EQ(second.admobApps, first.admobApps);
    EXPECT_EQ(second.revenue, first.revenue);
    EXPECT_EQ(second.currency, first.currency);

    // Worded in the language on screen, whichever was in force during the refresh.
    lang.set(AppLang::tr);
    std::set<std::string> labels;
    for (const auto& [label, message] : worded(second))
        labels.insert(label);
    const std::string title = first.apps[0].app.title;
    // The faults strike by path prefix and not by app, so the first app can stand for the others
    // here.
    for (const std::string& expected : {std::string("AdMob"), std::string("Play uygulama listesi"),
                                        "Kararlılık · " + title, "Hatalar · " + title, "Yorumlar · " + title})
        EXPECT_TRUE(labels.count(expected)) << expected;
    for (const auto& [label, message] : worded(second))
        if (label == "Kararlılık · " + title) {
            // `rfind` with position 0 can match only at the start, so this tests a prefix: the
            // status has to come first in the message.
            EXPECT_EQ(message.rfind("HTTP 503 — ", 0), 0u) << message;
        }
    EXPECT_FALSE(f.waits.empty());
    // Two delays are accepted, 1500 ms and its double, 3000 ms. Since `wait` is replaced, the test
    // spends neither.
    for (int w : f.waits)
        EXPECT_TRUE(w == 1500 || w == 3000) << w;
}

TEST(Refresh, InstallsWithoutAUsableBucketAreReportedAndCarriedOver) {
    const ScopedLang lang(AppLang::en);
    RefreshFixture f;
    f.put("settings.json", R"({"buckets":["pubsite_prod_111"]})");
    const Snapshot first = f.refresh(std::nullopt);
    struct Case {
        const char* settings;
        bool perApp; // one entry per app instead of the single set-up hint
    };
    // Without a bucket there is nothing to ask, so a single hint stands for the source. With an
    // unknown bucket the download fails for each app, giving as many entries as there are apps.
    // Both cases start from `first`, so the second doesn't inherit errors from the first.
    for (const Case& c : {Case{R"({})", false}, Case{R"({"buckets":["pubsite_prod_999"]})", true}}) {
        f.put("settings.json", c.settings);
        const Snapshot second = f.refresh(first);
        if (c.perApp) {
            ASSERT_EQ(second.errors.size(), first.apps.size()) << c.settings;
            for (const auto& a : first.apps) {
                const auto all = worded(second);
                const auto entry = std::find_if(all.begin(), all.end(), [&](const auto& e) {
                    return e.first == "Installs · " + a.app.title;
                });
                ASSERT_NE(entry, all.end()) << a.app.title;
                // The storage server's own explanation has to reach the user, not just a status
                // code.
                EXPECT_NE(entry->second.find("The specified bucket does not exist."), std::string::npos)
                    << entry->second;
            }
        } else {
            ASSERT_EQ(second.errors.size(), 1u);
            EXPECT_EQ(worded(second)[0],
                      (std::pair<std::string, std::string>{
                          "Installs", "No reports bucket set (Settings → Install reports)."}));
        }
        for (size_t i = 0; i < first.apps.size(); ++i) {
            EXPECT_EQ(second.apps[i].installs, first.apps[i].installs) << c.settings;
            EXPECT_EQ(second.apps[i].countries, first.apps[i].countries) << c.settings;
        }
    }
}

namespace {
// Returns a pointer into `s.apps`, valid while that snapshot lives, or null when no title matches.
// Null is also how tests check that an app has gone.
const AppData* appTitled(const Snapshot& s, const std::string& title) {
    for (const auto& a : s.apps)
        if (a.app.title == title) return &a;
    return nullptr;
}
} // namespace

TEST(Refresh, AppStoreAppsJoinWhileAKeyIsStored) {
    ScopedLang lang(AppLang::en);
    RefreshFixture f;
    f.put("settings.json", R"({"buckets":["pubsite_prod_111"]})");
    f.put("asc.json", sandbox::AppStoreService::ascJson(f.sandbox.appStore().issueKey()));
    const Snapshot first = f.refresh(std::nullopt);
    for (const auto& [label, message] : worded(first))
        ADD_FAILURE() << label << ": " << message;
    // The two stores add up: apps from one must neither replace nor hide apps from the other.
    ASSERT_EQ(first.apps.size(), f.sandbox.catalog().apps().size() + f.sandbox.appStore().apps().size());
    for (size_t i = 1; i < first.apps.size(); ++i)
        EXPECT_LE(QString::fromStdString(first.apps[i - 1].app.title).toLower(),
                  QString::fromStdString(first.apps[i].app.title).toLower());

    const AppData* notes = appTitled(first, "Lumen Notes");
    ASSERT_TRUE(notes);
    // An iOS app is known by its numeric store id, the one that also appears in the request paths
    // below; the bundle id comes last.
    EXPECT_EQ(notes->app,
              (PlayApp{"1488102231", "Lumen Notes", StorePlatform::ios, "com.example.lumennotes"}));
    // The app counts as live although a newer version, 2.4.0, is still being prepared: 2.3.1 is on
    // sale.
    EXPECT_EQ(notes->status, AppStatus::live);
    EXPECT_EQ(notes->releases, (SharedList<TrackRelease>{{"appstore", "PREPARE_FOR_SUBMISSION", "2.4.0", {}},
                                                         {"appstore", "READY_FOR_SALE", "2.3.1", {}}}));
    EXPECT_FALSE(notes->reviews.isEmpty());
    EXPECT_GE(notes->installs.size(), 89u) << "one day per report of the last 90 days";
    EXPECT_FALSE(notes->countries.isEmpty());
    EXPECT_EQ(appTitled(first, "Tide Tables")->status, AppStatus::pending);
    EXPECT_EQ(appTitled(first, "Star Chart")->status, AppStatus::rejected);
    EXPECT_EQ(appTitled(first, "Quiet Timer")->status, AppStatus::draft);
    const AppData* unsold = appTitled(first, "Quiet Timer");
    // Equal lengths mean that a report without rows for this app still yields a day with 0
    // installs, rather than a gap.
    ASSERT_EQ(unsold->installs.size(), notes->installs.size()) << "a day without its rows counts 0";
    EXPECT_EQ(unsold->installs[0].installs, 0);
    EXPECT_GE(first.iosSales.size(), 89u);

    // Only the two latest days are asked for again; a versions call that keeps failing is tried three times
    // and keeps what the app had.
    f.sandbox.requests().reset();
    f.sandbox.faults().add(
        {.pathPrefix = "/v1/apps/1488102231/appStoreVersions", .status = 500, .times = -1});
    lang.set(AppLang::tr);
    const Snapshot second = f.refresh(first);
    lang.set(AppLang::en);
    EXPECT_EQ(f.sandbox.requests().count("/v1/salesReports"), 2);
    EXPECT_EQ(f.sandbox.requests().count("/v1/apps/1488102231/appStoreVersions"), 3);
    const AppData* kept = appTitled(second, "Lumen Notes");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, notes->status);
    EXPECT_EQ(kept->releases, notes->releases);
    EXPECT_EQ(kept->reviews, notes->reviews);
    // One error means that the failing versions call didn't drag down the same app's reviews or
    // the sales reports.
    ASSERT_EQ(second.errors.size(), 1u);
    EXPECT_EQ(worded(second)[0].first,
              "App Store versions · Lumen Notes"); // refreshed in Turkish, read in English
    EXPECT_EQ(worded(second)[0].second.rfind("App Store Connect HTTP 500: An unexpected error occurred", 0),
              0u)
        << worded(second)[0].second;
    // The two days fetched again replace their earlier entries; if they were appended, the count
    // would grow.
    EXPECT_EQ(second.iosSales.size(), first.iosSales.size());

    // Without the key the App Store apps are gone; the sales stay for when it comes back.
    await(f.repo->clearAsc());
    f.sandbox.requests().reset();
    const Snapshot third = f.refresh(second);
    EXPECT_EQ(third.apps.size(), f.sandbox.catalog().apps().size());
    EXPECT_FALSE(appTitled(third, "Lumen Notes"));
    // The sales are carried along even though no app in this snapshot uses them, so a key stored
    // later needn't start from nothing.
    EXPECT_EQ(third.iosSales, second.iosSales);
    EXPECT_EQ(f.sandbox.requests().countUnder("/v1/apps"), 0);
    EXPECT_EQ(f.sandbox.requests().count("/v1/salesReports"), 0);
}

TEST(Refresh, AFailedAppStoreAppListWorksOnThePreviousApps) {
    const ScopedLang lang(AppLang::en);
    RefreshFixture f;
    f.put("settings.json", R"({"buckets":["pubsite_prod_111"]})");
    sandbox::AppStoreKey key = f.sandbox.appStore().issueKey();
    // Must happen before `ascJson` builds the file from the key, or the vendor number would still
    // be in it.
    key.vendor.clear();
    f.put("asc.json", sandbox::AppStoreService::ascJson(key));
    const Snapshot first = f.refresh(std::nullopt);
    EXPECT_TRUE(first.iosSales.empty()) << "no vendor number, no sales reports";
    EXPECT_EQ(f.sandbox.requests().count("/v1/salesReports"), 0);

    // Three failures match the three tries a call gets, so the list uses up the fault. Later
    // requests under the same prefix, such as those for versions and reviews, then succeed, which
    // is why a single error is expected.
    f.sandbox.faults().add({.pathPrefix = "/v1/apps", .status = 503, .times = 3}); // the list is asked first
    const Snapshot second = f.refresh(first);
    ASSERT_EQ(second.errors.size(), 1u);
    EXPECT_EQ(worded(second)[0].first, "App Store app list");
    for (const auto& a : f.sandbox.appStore().apps()) {
        const AppData* app = appTitled(second, a.name);
        ASSERT_TRUE(app) << a.name;
        EXPECT_EQ(app->app, appTitled(first, a.name)->app);
        EXPECT_EQ(app->status, appTitled(first, a.name)->status);
    }

    // A key that cannot sign fails every App Store call with its message, and the apps stay as they were.
    f.put("asc.json", R"({"issuer":"i","key":"k","p8":"not a key","vendor":""})");
    const Snapshot third = f.refresh(second);
    EXPECT_EQ(worded(third)[0], (std::pair<std::string, std::string>{
                                    "App Store app list", "Couldn't read the .p8 file (not PEM)."}));
    EXPECT_EQ(appTitled(third, "Lumen Notes")->status, AppStatus::live);
}

TEST(Refresh, ALockedSecretStoreKeepsTheAppStoreData) {
    const ScopedLang lang(AppLang::en);
    RefreshFixture f;
    f.put("settings.json", R"({"buckets":["pubsite_prod_111"]})");
    // Saving through the repository instead of `put()` brings its protection into play, which the
    // test then makes unavailable.
    await(f.repo->saveAsc(
        *AscCredentials::fromJson(sandbox::AppStoreService::ascJson(f.sandbox.appStore().issueKey()))));
    const Snapshot first = f.refresh(std::nullopt);
    ASSERT_TRUE(first.errors.empty());

    // The Google client was restored in the constructor, so locking the store now affects the App
    // Store key and leaves the Play and AdMob sources working.
    f.protection->available = false;
    f.sandbox.requests().reset();
    const Snapshot second = f.refresh(first);
    ASSERT_EQ(second.errors.size(), 1u);
    EXPECT_EQ(worded(second)[0].first, "App Store Connect");
    EXPECT_EQ(worded(second)[0].second,
              "The secret store could not be opened, so asc.json can't be read. Unlock "
              "it and try again.");
    {
        // Kept as data, so worded in the language on screen.
        const ScopedLang tr(AppLang::tr);
        EXPECT_EQ(worded(second)[0].second,
                  "Anahtar deposu açılamadı, asc.json okunamıyor. Depoyu açıp yeniden dene.");
    }
    // No request may go out while the key can't be read; the apps checked below come from the
    // previous snapshot.
    EXPECT_EQ(f.sandbox.requests().countUnder("/v1/apps"), 0);
    EXPECT_EQ(f.sandbox.requests().count("/v1/salesReports"), 0);
    EXPECT_EQ(second.apps.size(), first.apps.size());
    for (const auto& a : f.sandbox.appStore().apps()) {
        const AppData* app = appTitled(second, a.name);
        ASSERT_TRUE(app) << a.name;
        EXPECT_EQ(*app, *appTitled(first, a.name));
    }
    EXPECT_EQ(second.iosSales, first.iosSales);

    f.protection->available = true;
    // The same repository recovers as soon as the store opens, without being built anew, and the
    // old error isn't carried along.
    EXPECT_TRUE(f.refresh(second).errors.empty());
}

TEST(Refresh, HostileServersFailTheirSourcesAndTheCacheStillReads) {
    const ScopedLang lang(AppLang::en);
    // Silence the stalled server alone can cause: the rest of the traffic, even on a loaded machine, answers
    // well within it.
    RefreshFixture f(1000);
    f.put("settings.json", R"({"buckets":["pubsite_prod_111"]})");
    await(f.repo->saveAsc(
        *AscCredentials::fromJson(sandbox::AppStoreService::ascJson(f.sandbox.appStore().issueKey()))));
    const Snapshot first = f.refresh(std::nullopt);
    ASSERT_TRUE(first.errors.empty());

    // One app's reviews come back as broken bytes, its stability server stalls until the sandbox stops, and a
    // day's sales report is a gzip that would inflate to 1 GiB: small on the wire, so that only its unpacking
    // can fail it.
    const PlayApp& app = first.apps[0].app;
    // Status 200 makes the body the only thing that can fail. The bytes ff and fe don't occur in
    // UTF-8, and the trailing c3 announces a second byte that never comes.
    f.sandbox.faults().add({.pathPrefix = "/androidpublisher/v3/applications/" + app.packageName + "/reviews",
                            .status = 200,
                            .body = "\xff\xfe{\"reviews\":[\xc3",
                            .times = -1});
    // A delay of 600'000 ms is ten minutes against an idle limit of 1 s, so the client gives up
    // first. The closing slash keeps the fault to this app's own paths and spares the app list.
    f.sandbox.faults().add(
        {.pathPrefix = "/v1beta1/apps/" + app.packageName + "/", .delayMs = 600'000, .times = -1});
    f.sandbox.faults().add({.pathPrefix = "/v1/salesReports", .inflatesTo = 1ull << 30});
    // The last two days are asked for again; the first of them gets the bomb.
    const Snapshot second = f.refresh(first);

    std::set<std::string> labels;
    for (const auto& [label, message] : worded(second))
        labels.insert(label);
    // Comparing the exact set also proves that no other source failed. The one stalled server
    // accounts for two labels, Stability and Errors.
    EXPECT_EQ(labels, (std::set<std::string>{"Reviews · " + app.title, "Stability · " + app.title,
                                             "Errors · " + app.title, "App Store downloads"}));
    for (const auto& [label, message] : worded(second)) {
        if (label == "App Store downloads") {
            // `1ull << 30` is 1024 MiB, four times the 256 MiB that the message must name as the
            // limit.
            EXPECT_NE(message.find("256 MiB"), std::string::npos) << message;
        }
    }
    EXPECT_EQ(appTitled(second, app.title)->reviews, first.apps[0].reviews);
    EXPECT_EQ(appTitled(second, app.title)->vitals, first.apps[0].vitals);

    // A second repository on the same files has nothing in memory, so it must read the snapshot
    // from disk, as a restarted app would.
    const auto cached = await(Repository(f.files, f.protection).cached());
    ASSERT_TRUE(cached) << "the next start reads the snapshot";
    EXPECT_EQ(cached->errors, second.errors);
    EXPECT_EQ(cached->apps.size(), second.apps.size());
    // A file by this name would mean that the saved snapshot had been set aside as unreadable.
    EXPECT_FALSE(f.files.exists("snapshot.json.damaged"));
}

TEST(Refresh, ErrorBodiesInForeignBytesLeaveTheSavedSnapshotReadable) {
    const ScopedLang lang(AppLang::en);
    RefreshFixture f;
    f.put("settings.json", R"({"buckets":["pubsite_prod_111"]})");
    // "ş" takes two bytes in UTF-8. After 299 times "x" it fills bytes 300 and 301, so a cut at
    // 300 bytes would leave half a character in the saved file.
    f.put("asc.json", sandbox::AppStoreService::ascJson(f.sandbox.appStore().issueKey()));
    // A publisher 502 whose body has "ş" across its 300th byte, and an App Store error body in Latin-1.
    f.sandbox.faults().add({.pathPrefix = "/androidpublisher/v3/applications/",
                            .status = 502,
                            .body = std::string(299, 'x') + "ş and more",
                            .times = -1});
    // In Latin-1 the byte e9 is "é", but here no continuation bytes follow it, so it isn't valid
    // UTF-8 and must become U+FFFD before it is stored.
    f.sandbox.faults().add(
        {.pathPrefix = "/v1/apps", .status = 500, .body = "caf\xE9 ferm\xE9", .times = -1});
    const Snapshot s = f.refresh(std::nullopt);

    const auto cached = await(f.repo->cached());
    ASSERT_TRUE(cached) << "the saved snapshot must read back";
    EXPECT_EQ(cached->errors, s.errors);
    bool cutBody = false, latin1 = false;
    for (const auto& [label, text] : worded(s)) {
        // `|=` gathers over all entries, as either text may sit under any label. `ends_with` also
        // rules out half a character left after the last "x".
        cutBody |= text.ends_with(" — " + std::string(299, 'x'));
        latin1 |= text.find("caf\uFFFD ferm\uFFFD") != std::string::npos;
    }
    EXPECT_TRUE(cutBody) << "the body is cut before the character that does not fit";
    EXPECT_TRUE(latin1);
}

TEST(Refresh, AScopeUntickedAtConsentFailsOnlyItsSource) {
    // Google's granular consent lets the user untick AdMob: the sign-in succeeds, later starts restore it,
    // and every refresh reports AdMob alone while the Play figures arrive.
    const ScopedLang lang(AppLang::en);
    // Uses the plain fixture, because the token has to come from a real consent with a scope
    // missing; a token put straight into the file would skip that step.
    SandboxFixture f;
    f.sandbox.oauth().withholdScope(std::string(sandbox::OAuthService::kAdMob));
    f.importClient();
    // Closed at once: what counts is the token this sign-in stored, which `restore()` picks up
    // below.
    await(f.auth->signIn())->close();
    f.browser.finish();
    auto client = await(f.auth->restore());
    f.put("endpoints.json", f.sandbox.endpointsJson());
    f.put("settings.json", R"({"buckets":["pubsite_prod_111"]})");
    RefreshEnvironment env{.endpoints = Endpoints::load(f.files)};
    env.wait = [](int) -> QCoro::Task<> { co_return; };
    Repository repo(f.files, std::make_shared<PlainProtection>(), std::move(env));
    const Snapshot s = await(repo.refresh(*client, std::nullopt));
    client->close();

    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(worded(s)[0].first, "AdMob");
    EXPECT_NE(worded(s)[0].second.find("No permission"), std::string::npos) << worded(s)[0].second;
    EXPECT_EQ(s.apps.size(), f.sandbox.catalog().apps().size());
    // There is no previous snapshot to carry revenue over from, so the refused source leaves it
    // empty.
    EXPECT_TRUE(s.revenue.isEmpty());
}
