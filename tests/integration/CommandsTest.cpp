/*
 * Runs the commands of DashboardController with its real services against the sandbox, and checks
 * each effect in the places it should reach: the controller's state, the saved files and the
 * sandbox's stores. The Commands fixture starts signed in with a snapshot loaded, and its helpers
 * pick reviews out of that snapshot. Tests queue faults to make a store slow or unwilling, and
 * reset the request log where they count refreshes. Some commands start a refresh without waiting
 * for it, so the event loop has to run until it ends before the new snapshot is read.
 */
#include "integration/SandboxFixture.h"
#include "state/ControllerFakes.h"
#include "state/DashboardController.h"
#include "store/SnapshotJson.h"
#include "support/ScopedLang.h"

#include <chrono>
#include <functional>

namespace {
// The controller with the real sign-in and data collection against the sandbox, signed in and refreshed.
struct Commands : SandboxFixture {
    // Messages are compared as English text, so the language is fixed for the fixture's lifetime.
    ScopedLang lang{AppLang::en};
    // Shared with the controller, so that a test can change the stored data behind its back.
    std::shared_ptr<Repository> repo;
    std::unique_ptr<DashboardController> controller;

    Commands() {
        // The client and the refresh token are stored before start(), which therefore finds a
        // session and goes straight to ready.
        importClient();
        storeRefreshToken();
        DashboardServices services = wireServices(wiring());
        // Copied before the services are moved into the controller.
        repo = services.repository;
        controller = std::make_unique<DashboardController>(std::move(services));
        await(controller->start());
        EXPECT_EQ(controller->state().phase, Phase::ready);
    }
    ~Commands() {
        // A refresh a command started without waiting ends first, so its connections close with it.
        settleRefresh();
        // Runs while the sandbox of the base class is still alive, as a base is destroyed after
        // this body.
        await(controller->close());
    }
    // Processes events instead of sleeping, because the refresh advances only through this
    // thread's event loop; each turn takes events for at most 10 ms.
    void settleRefresh() const {
        while (controller->state().refreshing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The first review of a Play app that has no reply yet.
    std::pair<std::string, std::string> unansweredPlayReview() const {
        for (const AppData& a : controller->state().snapshot->apps)
            if (a.app.platform == StorePlatform::android)
                for (const Review& r : a.reviews)
                    if (!r.reply()) return {a.app.packageName, r.id()};
        // Throws when the sandbox data offers no such review, so callers never go on with empty
        // ids.
        throw std::runtime_error("no unanswered review");
    }
    // The first review of an app of that store that already has a reply.
    std::pair<std::string, Review> answeredReview(StorePlatform platform) const {
        // Returns a copy of the review, which keeps its old reply and date after a command has
        // replaced the snapshot.
        for (const AppData& a : controller->state().snapshot->apps)
            if (a.app.platform == platform)
                for (const Review& r : a.reviews)
                    if (r.reply()) return {a.app.packageName, r};
        throw std::runtime_error("no answered review");
    }
    static std::optional<Review> reviewIn(const Snapshot& s, const std::string& package,
                                          const std::string& id) {
        for (const AppData& a : s.apps)
            if (a.app.packageName == package)
                for (const Review& r : a.reviews)
                    if (r.id() == id) return r;
        // Empty means that the review is gone, a case that replyIn cannot tell from a review
        // without a reply.
        return std::nullopt;
    }
    static std::optional<std::string> replyIn(const Snapshot& s, const std::string& package,
                                              const std::string& id) {
        for (const AppData& a : s.apps)
            if (a.app.packageName == package)
                for (const Review& r : a.reviews)
                    if (r.id() == id) return r.reply();
        return std::nullopt;
    }
    // Reads the file rather than the controller's state, to prove that a command saved. The file
    // must exist by then, since the result is dereferenced unchecked.
    Settings storedSettings() const { return Settings::fromJson(*files.tryReadNow("settings.json")); }
};
} // namespace

TEST(Commands, ReplyToAPlayReviewReachesTheStoreAndTheSavedSnapshot) {
    Commands s;
    const auto [package, id] = s.unansweredPlayReview();
    await(s.controller->reply(package, id, "Thanks, fixed in 2.1!"));
    EXPECT_EQ(s.sandbox.publisher().replyOf(id), "Thanks, fixed in 2.1!");
    EXPECT_EQ(Commands::replyIn(*s.controller->state().snapshot, package, id), "Thanks, fixed in 2.1!");
    // The file is read right after the awaited command, so the reply must be on disk by the time
    // reply() returns.
    const auto saved = SnapshotJson::read(*s.files.tryReadNow("snapshot.json"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(Commands::replyIn(*saved, package, id), "Thanks, fixed in 2.1!");
}

TEST(Commands, SignOutKeepsTheFiguresAndRepliesThenFail) {
    Commands s;
    const auto [package, id] = s.unansweredPlayReview();
    const std::size_t apps = s.controller->state().snapshot->apps.size();
    await(s.controller->signOut());
    EXPECT_EQ(s.controller->state().phase, Phase::needsSignIn);
    EXPECT_FALSE(s.controller->hasClient());
    EXPECT_FALSE(s.controller->timer());
    // Only the token goes. The client file stays, so signing in again needs no new import.
    EXPECT_FALSE(s.files.exists("token.json"));
    EXPECT_TRUE(s.files.exists("client.json"));
    ASSERT_TRUE(s.controller->state().snapshot);
    EXPECT_EQ(s.controller->state().snapshot->apps.size(), apps);
    try {
        await(s.controller->reply(package, id, "late"));
        ADD_FAILURE() << "reply without a client went through";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "Not signed in.");
    }
    // An empty string stands for no reply: the refused command did not reach the store.
    EXPECT_EQ(s.sandbox.publisher().replyOf(id), "");
    // Without a client this command gives an empty result, where reply() throws.
    EXPECT_FALSE(await(s.controller->sampleReport(package, ErrorIssue{})));
}

TEST(Commands, LeavingTheSessionDuringARefreshLeavesTheNextOneWorking) {
    // Runs the event loop until the condition holds, for at most five seconds, so a refresh that
    // hangs fails the test instead of blocking it. The final call counts a condition met in the
    // last turn.
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    Commands s;
    const DateTime before = s.controller->state().snapshot->at;
    // Each way of leaving, while a request of the refresh hangs on the server.
    const std::function<QCoro::Task<>()> leaving[] = {
        [&s] { return s.controller->signOut(); },
        [&s] { return s.controller->importClient(s.sandbox.clientJson()); },
    };
    for (const auto& leave : leaving) {
        // The delay of 3000 ms is shorter than the five seconds of waitFor.
        s.sandbox.faults().add({.pathPrefix = "/v1beta1/apps", .delayMs = 3000});
        // Kept in a variable and not awaited: a QCoro task starts at once, so the refresh is under
        // way while the test goes on.
        auto running = s.controller->refresh();
        ASSERT_TRUE(waitFor([&s] { return s.sandbox.requests().count("/v1beta1/apps:search") > 0; }));
        await(leave());
        EXPECT_TRUE(waitFor([&s] { return !s.controller->state().refreshing; })) << "the refresh never ended";
        // Checked apart from the refreshing flag, because the flag could fall while the coroutine
        // itself has not finished.
        EXPECT_TRUE(waitFor([&running] { return running.isReady(); }));
        // A refresh cut short by leaving is not reported to the user as an error.
        EXPECT_FALSE(s.controller->state().message);

        // Cleared first, so that the refresh after signing in is not held up as well.
        s.sandbox.faults().clear();
        s.sandbox.requests().reset();
        await(s.controller->signIn());
        EXPECT_EQ(s.controller->state().phase, Phase::ready);
        EXPECT_FALSE(s.controller->state().refreshing);
        EXPECT_GT(s.controller->state().snapshot->at.us, before.us) << "no refresh after signing in again";
    }
}

TEST(Commands, SetBucketsTrimsSavesAndRefreshesOnce) {
    Commands s;
    // Forgets the requests of the fixture's own start, so the count below belongs to the command.
    s.sandbox.requests().reset();
    // Entries are trimmed and blank ones dropped, but order and duplicates stay: five entries
    // become three, with pubsite_prod_111 first and last.
    await(s.controller->setBuckets({" pubsite_prod_111 ", "", "  ", "pubsite_prod_222", "pubsite_prod_111"}));
    const std::vector<std::string> expected{"pubsite_prod_111", "pubsite_prod_222", "pubsite_prod_111"};
    EXPECT_EQ(s.storedSettings().buckets, expected);
    EXPECT_EQ(s.controller->state().settings.buckets, expected);
    EXPECT_EQ(s.sandbox.requests().count("/v1beta1/apps:search"), 1);
    // The refresh is part of the awaited command and has ended when it returns.
    EXPECT_FALSE(s.controller->state().refreshing);
}

TEST(Commands, SettingsCommandsSaveWithoutRefreshing) {
    Commands s;
    s.sandbox.requests().reset();
    await(s.controller->setStatusOverride("com.a", AppStatus::rejected));
    await(s.controller->setStatusOverride("com.b", AppStatus::live));
    ASSERT_EQ(s.storedSettings().overrides.size(), 2u);
    // No status removes the override, which leaves the one for com.b.
    await(s.controller->setStatusOverride("com.a", std::nullopt));
    const auto overrides = s.storedSettings().overrides;
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_EQ(overrides[0].first, "com.b");

    await(s.controller->setNotifications(false));
    await(s.controller->setReadConsole(false));
    await(s.controller->setLanguage("tr"));
    const Settings stored = s.storedSettings();
    EXPECT_FALSE(stored.notifications);
    EXPECT_FALSE(stored.readConsole);
    EXPECT_EQ(stored.language, "tr");
    EXPECT_EQ(s.controller->state().settings, stored);
    // The language is switched at once, not only stored.
    EXPECT_TRUE(L10n::isTr());
    EXPECT_EQ(s.sandbox.requests().count("/v1beta1/apps:search"), 0);
}

TEST(Commands, ImportingAClientFile) {
    Commands s;
    // A client of the wrong type is turned down before anything changes: the phase, the token and
    // the running session stay, and only a message appears.
    await(s.controller->importClient(R"({"web":{"client_id":"cid","client_secret":"sec"}})"));
    EXPECT_EQ(s.controller->state().phase, Phase::ready);
    EXPECT_EQ(s.controller->state().message,
              "This is a \"Web application\" client. In Google Cloud create an OAuth "
              "client of type \"Desktop app\".");
    EXPECT_TRUE(s.files.exists("token.json"));
    EXPECT_TRUE(s.controller->hasClient());

    // A valid client replaces the old one and ends its session, so the token is deleted. The
    // message of the failed import is cleared too.
    await(s.controller->importClient(s.sandbox.clientJson()));
    EXPECT_EQ(s.controller->state().phase, Phase::needsSignIn);
    EXPECT_FALSE(s.controller->state().message);
    EXPECT_FALSE(s.files.exists("token.json"));
    EXPECT_FALSE(s.controller->hasClient());

    await(s.controller->signIn());
    EXPECT_EQ(s.controller->state().phase, Phase::ready);
    EXPECT_TRUE(s.controller->timer());
    EXPECT_TRUE(s.files.exists("token.json"));

    // Goes further than signing out, which keeps client.json; the snapshot survives both.
    await(s.controller->resetClient());
    EXPECT_EQ(s.controller->state().phase, Phase::needsClient);
    EXPECT_FALSE(s.files.exists("client.json"));
    EXPECT_TRUE(s.controller->state().snapshot);
}

namespace {
// The key id goes into the field named `key`, and the key itself into `p8`.
AscCredentials credentialsOf(const sandbox::AppStoreKey& key) {
    return AscCredentials{.issuer = key.issuer, .key = key.keyId, .p8 = key.p8, .vendor = key.vendor};
}
} // namespace

TEST(Commands, ConnectingAnAppStoreKey) {
    Commands s;
    const auto good = s.sandbox.appStore().issueKey();
    await(s.controller->connectAppStore(credentialsOf(good)));
    // Compared after each refused attempt, because only a key that the store accepted may replace
    // the saved one.
    const std::string stored = *s.files.tryReadNow("asc.json");

    // A real key under another key's id is refused by Apple; nothing is saved.
    AscCredentials forged = credentialsOf(good);
    forged.p8 = s.sandbox.appStore().issueKey().p8;
    forged.vendor = "other";
    // A failure comes back as the returned text, not as an exception; no text means success.
    EXPECT_EQ(
        await(s.controller->connectAppStore(forged)),
        "Apple rejected the key: check that the Issuer ID, Key ID and .p8 file belong to the same key.");
    EXPECT_EQ(*s.files.tryReadNow("asc.json"), stored);

    AscCredentials unreadable = credentialsOf(good);
    unreadable.p8 = "not a key!";
    EXPECT_EQ(await(s.controller->connectAppStore(unreadable)), "Couldn't read the .p8 file (not PEM).");
    EXPECT_EQ(*s.files.tryReadNow("asc.json"), stored);

    s.sandbox.faults().add(
        {.pathPrefix = "/v1/apps", .status = 500, .body = R"({"errors":[{"detail":"down"}]})"});
    const auto failed = await(s.controller->connectAppStore(credentialsOf(good)));
    ASSERT_TRUE(failed);
    // Only the start is compared, as the rest is the server's own answer.
    EXPECT_EQ(failed->rfind("App Store Connect HTTP 500: ", 0), 0u) << *failed;
    s.sandbox.faults().clear();
    // A dropped connection has no HTTP status, so it gets a message of its own, with the cause in
    // brackets.
    s.sandbox.faults().add({.pathPrefix = "/v1/apps", .drop = true});
    const auto unreachable = await(s.controller->connectAppStore(credentialsOf(good)));
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->rfind("Couldn't reach App Store Connect. (", 0), 0u) << *unreachable;
}

TEST(Commands, AppStoreAppsComeAndGoWithTheKey) {
    Commands s;
    EXPECT_FALSE(s.controller->state().hasAppStore);
    EXPECT_EQ(await(s.controller->connectAppStore(credentialsOf(s.sandbox.appStore().issueKey()))),
              std::nullopt);
    EXPECT_TRUE(s.controller->state().hasAppStore);
    EXPECT_TRUE(s.files.exists("asc.json"));
    // The refresh the command started without waiting.
    while (s.controller->state().refreshing)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::string package, id;
    for (const AppData& a : s.controller->state().snapshot->apps)
        if (a.app.platform == StorePlatform::ios)
            for (const Review& r : a.reviews)
                if (!r.reply() && id.empty()) std::tie(package, id) = std::pair(a.app.packageName, r.id());
    // The loops above do not stop at a match; their check for an empty id is what keeps the first
    // one.
    ASSERT_FALSE(id.empty()) << "no unanswered App Store review";
    await(s.controller->reply(package, id, "We hear you."));
    EXPECT_EQ(s.sandbox.appStore().reviewResponses()[id], "We hear you.");
    const auto saved = SnapshotJson::read(*s.files.tryReadNow("snapshot.json"));
    EXPECT_EQ(Commands::replyIn(*saved, package, id), "We hear you.");

    // With the key gone, a reply from the screen still showing the app cannot be sent.
    await(s.repo->clearAsc());
    try {
        await(s.controller->reply(package, id, "again"));
        ADD_FAILURE() << "reply went through without a key";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "App Store Connect isn't connected.");
    }

    // Disconnecting also takes the App Store apps out of the current snapshot, without waiting for
    // a refresh.
    await(s.controller->disconnectAppStore());
    EXPECT_FALSE(s.controller->state().hasAppStore);
    for (const AppData& a : s.controller->state().snapshot->apps)
        EXPECT_NE(a.app.platform, StorePlatform::ios);
}

namespace {
// The store of an edit, by the platform of its apps.
struct EditCase {
    const char* store;
    StorePlatform platform;
};
// The test of failed edits picks its stores by index, Play at 0 and App Store at 1, so the order
// matters.
const EditCase kStores[] = {{"Play", StorePlatform::android}, {"App Store", StorePlatform::ios}};

// App Store apps come with a key: connected, and their first refresh done.
void connectFor(Commands& s, StorePlatform platform) {
    if (platform != StorePlatform::ios) return;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(await(s.controller->connectAppStore(credentialsOf(s.sandbox.appStore().issueKey()))),
              std::nullopt);
    // The App Store apps are in the snapshot only once this refresh has ended.
    s.settleRefresh();
}
} // namespace

TEST(Commands, EditingAReplyReplacesItOnTheStoreAndInTheSnapshot) {
    for (const EditCase& c : kStores) {
        SCOPED_TRACE(c.store);
        Commands s;
        connectFor(s, c.platform);
        const auto [package, old] = s.answeredReview(c.platform);
        ASSERT_TRUE(old.replyTime()) << "the store dates its replies";
        // The app's clock runs apart from the store's, so the recorded date is seen to be the app's.
        s.clockShift = -5 * 60 * 1'000'000LL;
        // The times before and after the command bracket the date it records, both on the shifted
        // clock of the app.
        const DateTime before = DateTime::now().addMicros(s.clockShift);
        await(s.controller->reply(package, old.id(), "Fixed in 2.4, thanks for waiting!"));
        const DateTime after = DateTime::now().addMicros(s.clockShift);

        const auto saved = SnapshotJson::read(*s.files.tryReadNow("snapshot.json"));
        ASSERT_TRUE(saved);
        // The state in memory and the file on disk must hold the same edit.
        for (const Snapshot& snapshot : {*s.controller->state().snapshot, *saved}) {
            const auto edited = Commands::reviewIn(snapshot, package, old.id());
            ASSERT_TRUE(edited);
            EXPECT_EQ(edited->reply(), "Fixed in 2.4, thanks for waiting!");
            ASSERT_TRUE(edited->replyTime());
            EXPECT_GE(*edited->replyTime(), before);
            // With the app at 11:55 and the store at 12:00, a date taken from the store would be
            // about five minutes too late and fail here.
            EXPECT_LE(*edited->replyTime(), after);
        }

        // The store now serves the new text in place of the old, dated by itself.
        await(s.controller->refresh());
        const auto served = Commands::reviewIn(*s.controller->state().snapshot, package, old.id());
        ASSERT_TRUE(served);
        EXPECT_EQ(served->reply(), "Fixed in 2.4, thanks for waiting!");
        ASSERT_TRUE(served->replyTime());
        EXPECT_GT(*served->replyTime(), *old.replyTime());
        // The store's clock is not shifted, so its own date lies after the app's. This shows that
        // the refresh replaced the date recorded locally.
        EXPECT_GT(*served->replyTime(), after);
    }
}

TEST(Commands, AFailedEditKeepsTheOldReplyOnTheStoreAndInTheSnapshot) {
    struct Case {
        EditCase edit;
        int status;
    };
    const Case cases[] = {{kStores[0], 403}, {kStores[0], 500}, {kStores[1], 403}, {kStores[1], 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit.store) + " answering " + std::to_string(c.status));
        Commands s;
        connectFor(s, c.edit.platform);
        const auto [package, old] = s.answeredReview(c.edit.platform);
        // The raw text of the file, to show later that the failed edit wrote nothing new.
        const std::string stored = *s.files.tryReadNow("snapshot.json");
        // The fault covers only the path that replies are sent to, which differs by store.
        const std::string route = c.edit.platform == StorePlatform::ios
                                      ? "/v1/customerReviewResponses"
                                      : "/androidpublisher/v3/applications/" + package + "/reviews/";
        // With times at -1 the fault stays until it is cleared, so a repeated attempt would be
        // refused as well.
        s.sandbox.faults().add({.pathPrefix = route, .status = c.status, .times = -1});
        try {
            await(s.controller->reply(package, old.id(), "Fixed in 2.4"));
            ADD_FAILURE() << "the refused edit went through";
        } catch (const HttpStatusError& e) {
            // The kind tells which store refused, so it has to follow the platform of the app.
            EXPECT_EQ(e.kind(),
                      c.edit.platform == StorePlatform::ios ? FailureKind::appStore : FailureKind::google);
            EXPECT_EQ(e.status(), c.status);
        }
        // Compares the whole review, so a changed reply date would fail as well as a changed text.
        EXPECT_EQ(Commands::reviewIn(*s.controller->state().snapshot, package, old.id()), old);
        EXPECT_EQ(*s.files.tryReadNow("snapshot.json"), stored);

        s.sandbox.faults().clear();
        await(s.controller->refresh());
        // The checks above concern the local copy; this review was fetched again and shows what
        // the store itself still holds.
        const auto served = Commands::reviewIn(*s.controller->state().snapshot, package, old.id());
        ASSERT_TRUE(served);
        EXPECT_EQ(served->reply(), old.reply()) << "the store lost its reply";
        EXPECT_EQ(served->replyTime(), old.replyTime());
    }
}
