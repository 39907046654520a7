#include "state/ControllerFakes.h"
#include "store/SnapshotJson.h"
#include "support/MarkingProtection.h"
#include "support/ScopedLang.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TEST(DashboardController, FirstRunAsksForTheClientFileAndFetchesNothing) {
    ControllerFixture f;
    f.auth->client = false;
    auto& c = f.make();
    EXPECT_EQ(c.state().phase, Phase::starting);
    await(c.start());
    EXPECT_EQ(f.phases(), (std::vector{Phase::starting, Phase::needsClient}));
    EXPECT_EQ(f.auth->restores, 0);
    EXPECT_EQ(f.repo->refreshes, 0);
    EXPECT_FALSE(c.state().snapshot);
    EXPECT_EQ(f.notifier->inits, 1);
    EXPECT_EQ(*f.plainCloses, 1); // the update check's client is closed after use
}

TEST(DashboardController, StartsOnSettingsAndCacheThatCannotBeRead) {
    // Folders where the files should be: neither can be opened, and start-up must still reach a screen.
    ControllerFixture f;
    f.auth->client = false;
    ASSERT_TRUE(QDir(f.files.dir()).mkdir("settings.json"));
    ASSERT_TRUE(QDir(f.files.dir()).mkdir("snapshot.json"));
    auto& c = f.make();
    await(c.start());
    EXPECT_EQ(c.state().phase, Phase::needsClient);
    EXPECT_EQ(c.state().settings, Settings{});
    EXPECT_FALSE(c.state().snapshot);
    // The unreadable entries were moved aside under a new name, not deleted, and that works for
    // folders as well as for files.
    EXPECT_TRUE(QFileInfo(f.files.path("settings.json.damaged")).isDir());
    EXPECT_TRUE(QFileInfo(f.files.path("snapshot.json.damaged")).isDir());
}

TEST(DashboardController, BackgroundWorkThatFailsSaysWhy) {
    // A command nobody awaits, such as the install card's bucket list, must not fail unseen.
    ControllerFixture f;
    f.auth->client = false;
    auto& c = f.make();
    await(c.start());
    // A folder in the place of the temporary file blocks the save. The error names that path,
    // which is how the check below recognises it in the message.
    ASSERT_TRUE(QDir(f.files.dir()).mkdir("settings.json.tmp")); // the settings cannot be saved
    c.runInBackground(c.setBuckets({"pubsite_prod_1"}));
    settle();
    ASSERT_TRUE(c.state().message);
    EXPECT_NE(c.state().message->find("settings.json.tmp"), std::string::npos) << *c.state().message;
}

TEST(DashboardController, SavedRepliesAreSavedWithTheWholeRecordAndAFailedSaveChangesNothing) {
    ControllerFixture f;
    f.auth->client = false;
    f.put("settings.json", R"({"notifications":false,"replies":["old"],"theme":"light"})");
    auto& c = f.make();
    await(c.start());
    struct Case {
        std::vector<std::string> given, stored;
    };
    const Case cases[] = {
        {{"Thanks {author}!", "  ", "", "\n\t", " Kept  as typed \n"},
         {"Thanks {author}!", " Kept  as typed \n"}},
        {{"b", "a", "b"}, {"b", "a", "b"}},
        {{}, {}},
    };
    for (const Case& t : cases) {
        await(c.setReplies(t.given));
        const Settings stored = Settings::fromJson(f.files.readNow("settings.json"));
        EXPECT_EQ(stored.replies, t.stored);
        EXPECT_EQ(c.state().settings, stored);
        // The rest of the record stays, members of a newer version too.
        EXPECT_FALSE(stored.notifications);
        EXPECT_EQ(stored.unknown, (OrderedMap<std::string>{{"theme", "\"light\""}}));
    }
    EXPECT_EQ(f.repo->refreshes, 0);

    ASSERT_TRUE(QDir(f.files.dir()).mkdir("settings.json.tmp")); // the settings cannot be saved
    const std::size_t handedOver = f.seen.size();
    EXPECT_ANY_THROW(await(c.setReplies({"not kept"})));
    EXPECT_TRUE(c.state().settings.replies.empty());
    EXPECT_EQ(f.seen.size(), handedOver);
}

TEST(DashboardController, ClientWithoutTokenAsksForSignIn) {
    ControllerFixture f;
    f.auth->token = false;
    f.cache(snapshotAt(1));
    auto& c = f.make();
    await(c.start());
    EXPECT_EQ(c.state().phase, Phase::needsSignIn);
    EXPECT_TRUE(c.state().snapshot); // the cached figures are still in the state
    EXPECT_EQ(f.auth->restores, 0);
}

TEST(DashboardController, CachedFiguresShowWhileTheSignInIsRestored) {
    const ScopedLang restore(L10n::lang()); // the controller takes the language of the settings
    ControllerFixture f;
    f.cache(snapshotAt(1, "TRY"));
    f.put("settings.json", R"({"language":"tr","notifications":false})");
    // With the restore held no refresh can run, so whatever the state shows next comes from the
    // cache on disk.
    f.auth->gate.close();
    auto& c = f.make();
    auto running = c.start();
    // The snapshot is read off the UI thread.
    EXPECT_TRUE(waitUntil([&c] { return c.state().phase == Phase::ready; }));
    ASSERT_TRUE(c.state().snapshot);
    EXPECT_EQ(c.state().snapshot->currency, "TRY");
    EXPECT_TRUE(L10n::isTr());
    EXPECT_EQ(f.repo->refreshes, 0);

    f.auth->gate.open();
    await(std::move(running));
    EXPECT_EQ(f.repo->refreshes, 1);
    EXPECT_EQ(f.repo->lastPrevious->currency, "TRY");
    EXPECT_EQ(c.state().snapshot->currency, "EUR");
    EXPECT_FALSE(c.state().refreshing);
    ASSERT_TRUE(c.timer());
    EXPECT_TRUE(c.timer()->isActive());
    // Three hours, in milliseconds.
    EXPECT_EQ(c.timer()->interval(), 10800 * 1000);
    EXPECT_TRUE(f.notifier->shown.empty()); // notifications are off in the settings
}

namespace {
// Breaks a file without changing its size or time, so that the preview made from it still matches it.
void damageKeepingStamp(const QString& path) {
    const QDateTime time = QFileInfo(path).lastModified();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Overwrites the first byte, the opening brace, so the text no longer parses while its length
    // stays the same.
    file.write("!");
    // Written out before the time is set back; a buffered write reaching the file later would give
    // it a new time again.
    file.flush();
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}
} // namespace

TEST(DashboardController, RestoreFailures) {
    struct Case {
        const char* name;
        bool cached;
        std::function<void()> fail;
        Phase phase;
        std::string message;
        bool damagedBehindPreview = false;
    };
    const Case cases[] = {
        {"offline with cache", true, [] { throw TransportError("Connection refused"); }, Phase::ready,
         "Connection error, try refreshing. (Connection refused)"},
        {"offline without cache", false, [] { throw TransportError("Failed host lookup: 'oauth2'"); },
         Phase::needsSignIn, "Connection error, try refreshing. (Failed host lookup: 'oauth2')"},
        {"token rejected", true, [] { throw SignInRequired("Your session expired, please sign in again."); },
         Phase::needsSignIn, "Your session expired, please sign in again."},
        // The preview is shown, but the whole file behind it turns out damaged: as without a cache.
        {"offline, snapshot damaged behind its preview", false,
         [] { throw TransportError("Connection refused"); }, Phase::needsSignIn,
         "Connection error, try refreshing. (Connection refused)", true},
    };
    for (const auto& k : cases) {
        ControllerFixture f;
        if (k.cached) f.cache(snapshotAt(1));
        if (k.damagedBehindPreview) {
            await(f.repo->saveSnapshot(snapshotAt(1)));
            damageKeepingStamp(f.files.path("snapshot.json"));
            ASSERT_TRUE(await(f.repo->preview())) << k.name;
        }
        f.auth->restoreFails = k.fail;
        auto& c = f.make();
        await(c.start());
        const bool onDashboard = k.phase == Phase::ready;
        EXPECT_EQ(c.state().phase, k.phase) << k.name;
        EXPECT_EQ(c.state().message, k.message) << k.name;
        EXPECT_EQ(c.state().snapshot.has_value(), k.cached) << k.name;
        EXPECT_FALSE(c.state().refreshing) << k.name;
        EXPECT_EQ(f.repo->refreshes, 0) << k.name;
        // On the dashboard the timer tries again later; the sign-in page waits for the user.
        EXPECT_EQ(c.timer() != nullptr, onDashboard) << k.name;
        // A refresh on the dashboard tries the restore again; elsewhere it does nothing.
        await(c.refresh());
        EXPECT_EQ(f.auth->restores, onDashboard ? 2 : 1) << k.name;
        EXPECT_EQ(f.repo->refreshes, 0) << k.name;
        EXPECT_EQ(c.state().message, k.message) << k.name;
    }
}

TEST(DashboardController, AnOfflineStartRecoversAtTheNextRefresh) {
    ControllerFixture f;
    f.cache(snapshotAt(1, "TRY"));
    f.auth->restoreFails = [] { throw TransportError("Connection refused"); };
    auto& c = f.make();
    await(c.start());
    ASSERT_TRUE(c.state().message);
    ASSERT_TRUE(c.timer());
    EXPECT_TRUE(c.timer()->isActive());

    f.auth->restoreFails = nullptr; // the network is back
    f.auth->gate.close();
    auto running = c.refresh();
    EXPECT_TRUE(c.state().refreshing); // the button waits while the sign-in is restored
    c.requestRefresh();                // a second press starts nothing
    f.auth->gate.open();
    await(std::move(running));
    // Gives anything the second press might have queued the chance to run, so that the counts
    // below would show it.
    settle();
    // The failed restore at the start and the one of this refresh; the second press added none.
    EXPECT_EQ(f.auth->restores, 2);
    EXPECT_EQ(f.repo->refreshes, 1);
    EXPECT_TRUE(c.hasClient());
    EXPECT_FALSE(c.state().message);
    EXPECT_FALSE(c.state().refreshing);
    EXPECT_EQ(c.state().snapshot->currency, "EUR");
    EXPECT_TRUE(c.timer()->isActive());
}

TEST(DashboardController, ASignOutDuringARestoreStaysSignedOut) {
    ControllerFixture f;
    f.cache(snapshotAt(1));
    f.auth->restoreFails = [] { throw TransportError("Connection refused"); };
    auto& c = f.make();
    await(c.start());
    f.auth->restoreFails = nullptr;
    f.auth->gate.close();
    auto running = c.refresh();
    // Signs out while the restore is held at its gate. When the restore then succeeds, its client
    // arrives too late and must not bring the session back.
    await(c.signOut());
    f.auth->gate.open();
    await(std::move(running));
    EXPECT_EQ(c.state().phase, Phase::needsSignIn);
    EXPECT_FALSE(c.hasClient());
    EXPECT_FALSE(c.timer());
    EXPECT_FALSE(c.state().refreshing);
    EXPECT_EQ(*f.auth->clientCloses, 1); // the restored client is let go
    EXPECT_EQ(f.repo->refreshes, 0);
}

namespace {
// Counts the times a stored credential is opened, which on a desktop is a trip to the secret store.
struct CountingProtection : MarkingProtection {
    int opened = 0;
    std::optional<std::string> unprotect(const std::string& stored) override {
        ++opened;
        return MarkingProtection::unprotect(stored);
    }
};
} // namespace

TEST(DashboardController, TheAppStoreKeyIsOpenedOnlyOnceTheFiguresAreShown) {
    struct Case {
        const char* name;
        std::string stored;
        bool available;
        bool connected;
    };
    const std::string key = R"({"issuer":"i","key":"k","p8":"p","vendor":"v"})";
    const Case cases[] = {
        {"sealed key", "sealed:" + key, true, true},
        {"damaged key", "sealed:{", true, false},
        // The refresh says why the key cannot be used now; it is still connected.
        {"secret store locked", "sealed:" + key, false, true},
    };
    for (const auto& k : cases) {
        ControllerFixture f;
        auto protection = std::make_shared<CountingProtection>();
        protection->available = k.available;
        // Swapped in before make, because the controller keeps the repository it is given there.
        f.repo = std::make_shared<FakeRepository>(f.files, protection);
        // Dereferencing is fine here because a snapshot is cached below before the start, so the
        // refresh is given a previous one.
        f.repo->produce = [](const std::optional<Snapshot>& previous) { return *previous; };
        f.cache(snapshotAt(1));
        f.put("asc.json", k.stored);
        auto& c = f.make();
        std::optional<int> openedWhenShown;
        // Notes the count at the first announcement that has figures and ignores later ones. If no
        // figures were ever shown it stays empty, and the comparison with 0 fails as well.
        QObject::connect(&c, &DashboardController::stateChanged, [&] {
            if (!openedWhenShown && c.state().snapshot) openedWhenShown = protection->opened;
        });
        await(c.start());
        EXPECT_EQ(openedWhenShown, 0) << k.name;
        EXPECT_GE(protection->opened, 1) << k.name;
        EXPECT_EQ(c.state().hasAppStore, k.connected) << k.name;
    }
}

TEST(DashboardController, RefreshRunsOnceAtATime) {
    ControllerFixture f;
    auto& c = f.make();
    await(c.start());
    ASSERT_EQ(f.repo->refreshes, 1);
    f.repo->gate.close();
    auto first = c.refresh();
    // Called while the first is held at the gate, so it has to finish without a refresh of its
    // own. The total of 2 is the one from the start plus the first of this pair.
    auto second = c.refresh();
    EXPECT_TRUE(c.state().refreshing);
    f.repo->gate.open();
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(f.repo->refreshes, 2);
    EXPECT_FALSE(c.state().refreshing);
}

TEST(DashboardController, FailedRefreshKeepsTheSnapshotAndShowsWhy) {
    ControllerFixture f;
    f.cache(snapshotAt(1, "TRY"));
    // The return type is spelled out because a body that only throws would be taken to return
    // nothing.
    f.repo->produce = [](const std::optional<Snapshot>&) -> Snapshot { throw StateError("disk full"); };
    auto& c = f.make();
    await(c.start());
    EXPECT_FALSE(c.state().refreshing);
    EXPECT_EQ(c.state().message, "disk full");
    EXPECT_EQ(c.state().snapshot->currency, "TRY");
    EXPECT_EQ(c.state().phase, Phase::ready);
}

TEST(DashboardController, RefreshEndedBySignOutShowsNoMessage) {
    ControllerFixture f;
    auto& c = f.make();
    await(c.start());
    f.repo->gate.close();
    f.repo->produce = [](const std::optional<Snapshot>&) -> Snapshot {
        throw StateError("HTTP client is closed");
    };
    auto running = c.refresh();
    await(c.signOut());
    // The refresh fails only now, after the sign-out. The error is a result of signing out, so it
    // must not appear as a message on the sign-in page.
    f.repo->gate.open();
    await(std::move(running));
    EXPECT_EQ(c.state().phase, Phase::needsSignIn);
    EXPECT_FALSE(c.state().refreshing);
    EXPECT_FALSE(c.state().message);
}

TEST(DashboardController, AlertsFollowOnlyARefreshWithAPrevious) {
    ControllerFixture f;
    auto& c = f.make();
    await(c.start()); // first refresh: nothing to compare with
    EXPECT_TRUE(f.notifier->shown.empty());
    f.repo->produce = [](const std::optional<Snapshot>&) { return snapshotAt(8, "GBP"); };
    await(c.refresh());
    ASSERT_EQ(f.notifier->shown.size(), 1u);
    EXPECT_EQ(f.notifier->shown[0][0].title, "EUR→GBP");

    // The refresh may change the settings on disk; the state takes them from there.
    f.repo->produce = [&f](const std::optional<Snapshot>&) {
        f.put("settings.json", R"({"notifications":false,"buckets":["b"]})");
        return snapshotAt(9);
    };
    // The settings written during this refresh already apply to it: notifications are now off, so
    // the count of shown alerts stays at 1.
    await(c.refresh());
    EXPECT_EQ(f.notifier->shown.size(), 1u);
    EXPECT_EQ(c.state().settings.buckets, std::vector<std::string>{"b"});
    EXPECT_EQ(c.state().snapshot->at, snapshotAt(9).at);
}

TEST(DashboardController, NotificationsThatFailLeaveTheRefreshASuccess) {
    ControllerFixture f;
    auto& c = f.make();
    await(c.start());
    f.notifier->refuse = true;
    f.repo->produce = [](const std::optional<Snapshot>&) { return snapshotAt(8, "GBP"); };
    await(c.refresh());
    // The figures had arrived before the notification failed, so they are kept and no error is
    // shown for them.
    EXPECT_FALSE(c.state().message);
    EXPECT_FALSE(c.state().refreshing);
    EXPECT_EQ(c.state().snapshot->currency, "GBP");
}

TEST(DashboardController, UpdateArrivingDuringARefreshIsKept) {
    ControllerFixture f;
    f.update = UpdateInfo{"1.3.0", "https://example.com/Tallymere.exe"};
    f.updateGate.close();
    f.repo->gate.close();
    auto& c = f.make();
    auto running = c.start();
    // Both gates are closed, so the refresh is under way and the update check still open. The
    // update then lands in the middle of the refresh.
    EXPECT_TRUE(waitUntil([&c] { return c.state().refreshing; }));
    f.updateGate.open();
    settle();
    EXPECT_EQ(c.state().update, f.update);
    f.repo->gate.open();
    await(std::move(running));
    // The end of the refresh must build on the current state; writing back one remembered from its
    // beginning would lose the update.
    EXPECT_EQ(c.state().update, f.update);
    EXPECT_EQ(c.state().snapshot->currency, "EUR");
}

TEST(DashboardController, CloseStopsTimerClientAndAnnouncements) {
    ControllerFixture f;
    f.update = UpdateInfo{"1.3.0", "https://example.com/x"};
    f.updateGate.close();
    auto& c = f.make();
    auto running = c.start();
    settle();
    // The start finishes although the update check is still held, so the controller does not wait
    // for it.
    await(std::move(running));
    EXPECT_TRUE(c.timer());
    const size_t before = f.seen.size();
    await(c.close());
    EXPECT_FALSE(c.timer());
    EXPECT_FALSE(c.hasClient());
    EXPECT_EQ(*f.auth->clientCloses, 1);
    f.updateGate.open();
    settle();
    // The late result of the update check changes nothing after closing: no state is announced and
    // no update is stored.
    EXPECT_EQ(f.seen.size(), before);
    EXPECT_FALSE(c.state().update);
    await(c.refresh());
    // The one refresh is that of the start; after closing, a refresh does nothing.
    EXPECT_EQ(f.repo->refreshes, 1);
}

TEST(DashboardController, DamagedSettingsFallBackToDefaults) {
    ControllerFixture f;
    // This file can be opened but does not parse, unlike the folder in an earlier test. Both end
    // in the default settings.
    f.put("settings.json", "{not json");
    f.auth->client = false;
    auto& c = f.make();
    await(c.start());
    EXPECT_EQ(c.state().settings, Settings{});
    EXPECT_EQ(c.state().phase, Phase::needsClient);
}

TEST(DashboardState, CopyWithKeepsWhatIsNotGivenAndClearsTheMessage) {
    DashboardState s;
    s = s.copyWith({.phase = Phase::ready, .message = std::string("oops"), .hasAppStore = true});
    EXPECT_EQ(s.message, "oops");
    const auto kept = s.copyWith({.refreshing = true});
    EXPECT_EQ(kept.message, "oops");
    EXPECT_TRUE(kept.hasAppStore);
    EXPECT_EQ(kept.phase, Phase::ready);
    // Clearing wins over a message given in the same call.
    EXPECT_FALSE(s.copyWith({.message = std::string("new"), .clearMessage = true}).message);
}

TEST(DashboardController, ThePreviewShowsFirstAndTheWholeSnapshotFollowsBeforeAnyRefresh) {
    ControllerFixture f;
    Snapshot whole = snapshotAt(1, "TRY");
    AppData a;
    a.app = {"com.example.notes", "Notes"};
    a.reviews = {{"1", "A", 4, "fine", whole.at, {}, {}, {}, std::nullopt}};
    whole.apps = {a};
    await(f.repo->saveSnapshot(whole));
    f.auth->gate.close();
    auto& c = f.make();
    auto running = c.start();
    EXPECT_TRUE(waitUntil([&c] { return c.state().snapshot && !c.state().snapshot->partial; }));
    EXPECT_EQ(*c.state().snapshot, whole);
    // The preview came first, and the dashboard with it.
    const auto first = std::find_if(f.seen.begin(), f.seen.end(),
                                    [](const DashboardState& s) { return s.snapshot.has_value(); });
    ASSERT_NE(first, f.seen.end());
    EXPECT_TRUE(first->snapshot->partial);
    EXPECT_EQ(first->snapshot->apps[0].reviewMarks.size(), 1u);
    EXPECT_TRUE(std::any_of(first, f.seen.end(), [](const DashboardState& s) {
        return s.phase == Phase::ready && s.snapshot->partial;
    }));
    f.auth->gate.open();
    await(std::move(running));
    ASSERT_TRUE(f.repo->lastPrevious);
    EXPECT_EQ(*f.repo->lastPrevious, whole); // reviews carry over from the whole snapshot
}
