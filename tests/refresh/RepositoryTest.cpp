#include "refresh/Repository.h"
#include "core/Errors.h"
#include "store/SnapshotJson.h"
#include "support/MarkingProtection.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {
struct RepoFixture : TempFiles {
    std::shared_ptr<MarkingProtection> protection = std::make_shared<MarkingProtection>();
    Repository repo{files, protection};
};

Snapshot snapshotWithReviews() {
    Snapshot s;
    s.at = DateTime::fromUtcMicros(1741341600LL * 1'000'000);
    AppData a;
    a.app = {"com.example.notes", "Notes"};
    a.reviews = {{"3", "A", 5, "good", s.at, "en", "1.2", "Pixel", std::nullopt},
                 {"2", "B", 2, "bad", s.at.addMicros(-3'600'000'000), {}, {}, {}, "Fixed in 1.2"},
                 {"1", "C", 0, "", s.at.addMicros(-7'200'000'000), {}, {}, {}, std::nullopt}};
    s.apps = {a};
    return s;
}
} // namespace

TEST(Repository, CachedSnapshotOrNothing) {
    RepoFixture t;
    EXPECT_FALSE(await(t.repo.cached()));
    t.put("snapshot.json", R"({"at":"2025-03-07T10:00:00Z","cur":"TRY"})");
    auto s = await(t.repo.cached());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->currency, "TRY");

    const std::string damaged = R"({"at":"2025-03-07T10:00:00Z","apps":[{"app":{"p":"a","t":"A"},)"
                                R"("rev":[{"id":"1","a":"x","s":4,"t":"no time"}]}]})";
    t.put("snapshot.json", damaged);
    EXPECT_FALSE(await(t.repo.cached()));
    EXPECT_FALSE(t.files.exists("snapshot.json"));
    EXPECT_EQ(t.get("snapshot.json.damaged"), damaged); // kept for recovery, not overwritten by a refresh

    // A second damaged file replaces the older one; so does one that is a folder.
    t.put("snapshot.json", "not json");
    EXPECT_FALSE(await(t.repo.cached()));
    EXPECT_EQ(t.get("snapshot.json.damaged"), "not json");
    ASSERT_TRUE(QDir(t.files.dir()).mkdir("snapshot.json"));
    EXPECT_FALSE(await(t.repo.cached()));
    EXPECT_TRUE(QFileInfo(t.files.path("snapshot.json.damaged")).isDir());
    EXPECT_FALSE(t.files.exists("snapshot.json"));
}

TEST(Repository, SettingsDefaultsAndSave) {
    RepoFixture t;
    EXPECT_EQ(await(t.repo.settings()), Settings{});
    Settings s;
    s.buckets = {"b"};
    await(t.repo.saveSettings(s));
    EXPECT_EQ(await(t.repo.settings()), s);
    t.put("settings.json", "[]");
    EXPECT_EQ(await(t.repo.settings()), Settings{});
    // Saving the defaults later does not lose what the unreadable file held.
    await(t.repo.saveSettings(Settings{}));
    EXPECT_EQ(t.get("settings.json.damaged"), "[]");

    // A settings file that cannot even be opened (here a folder) reads as the defaults too.
    t.files.removeNow("settings.json");
    ASSERT_TRUE(QDir(t.files.dir()).mkdir("settings.json"));
    EXPECT_EQ(await(t.repo.settings()), Settings{});
    await(t.repo.saveSettings(s));
    EXPECT_EQ(await(t.repo.settings()), s);
}

TEST(Repository, AppStoreKeyIsSealedAndReadBack) {
    RepoFixture t;
    EXPECT_FALSE(await(t.repo.ascCredentials()));
    const AscCredentials c{"i", "k", "-----BEGIN PRIVATE KEY-----", ""};
    await(t.repo.saveAsc(c));
    EXPECT_EQ(t.get("asc.json").rfind("sealed:", 0), 0u);
    EXPECT_EQ(await(t.repo.ascCredentials()), c);

    t.put("asc.json", R"({"issuer":"i","key":"k","p8":"p"})"); // plain files from before are still read
    EXPECT_EQ(await(t.repo.ascCredentials())->p8, "p");
    for (const char* bad : {"{\"issuer\":1}", "garbage"}) {
        t.put("asc.json", bad);
        EXPECT_FALSE(await(t.repo.ascCredentials())) << bad;
    }
    // Sealed by another key is not "no key": it is left for the user to sort out.
    t.put("asc.json", "sealed but not by us");
    EXPECT_THROW(await(t.repo.ascCredentials()), ProtectionUnavailable);
    EXPECT_EQ(t.get("asc.json"), "sealed but not by us");
    await(t.repo.clearAsc());
    EXPECT_FALSE(t.files.exists("asc.json"));
    EXPECT_NO_THROW(await(t.repo.clearAsc()));
}

TEST(Repository, AKeyNeverGoesPlainOverASealedOneAndIsSealedOnceTheStoreAnswers) {
    RepoFixture t;
    const AscCredentials c{"i", "k", "-----BEGIN PRIVATE KEY-----", ""};
    t.protection->available = false;
    await(t.repo.saveAsc(c)); // no store at all: plain, owner-only
    EXPECT_EQ(t.get("asc.json").rfind("{", 0), 0u);

    t.protection->available = true;
    EXPECT_EQ(await(t.repo.ascCredentials()), c);
    const std::string sealed = t.get("asc.json");
    EXPECT_EQ(sealed.rfind("sealed:", 0), 0u) << "sealed in place at the first read the store answers";

    t.protection->available = false;
    EXPECT_THROW(await(t.repo.ascCredentials()), ProtectionUnavailable);
    EXPECT_THROW(await(t.repo.saveAsc({"other", "k2", "p", ""})), ProtectionUnavailable);
    EXPECT_EQ(t.get("asc.json"), sealed);

    t.protection->available = true;
    EXPECT_EQ(await(t.repo.ascCredentials()), c);
}

TEST(Repository, AppStoreKeyIsSealedWithTheDesktopSecretStore) {
    TempFiles t;
    Repository repo(t.files, platformProtection());
    const AscCredentials c{"issuer", "KEY", "-----BEGIN PRIVATE KEY-----\nsecret-key-body\n", "85"};
    await(repo.saveAsc(c));
    const std::string stored = t.get("asc.json");
    EXPECT_EQ(stored.find("secret-key-body"), std::string::npos);
    EXPECT_EQ(stored.find("issuer"), std::string::npos);
    EXPECT_EQ(await(Repository(t.files, platformProtection()).ascCredentials()), c);
}

TEST(Repository, SavedSnapshotReadsBackAndLeavesNoTemporaryFile) {
    RepoFixture t;
    Snapshot s;
    s.at = DateTime::fromUtcMicros(1741341600LL * 1'000'000);
    AppData a;
    a.app = {"com.example.notes", "Notes"};
    std::vector<Review> reviews;
    for (int i = 0; i < 5000; ++i) // a few megabytes, so the text goes out in several pieces
        reviews.push_back({std::to_string(i), "Ayşe", 5, std::string(600, 'x') + "\"\n", s.at, "tr",
                           std::nullopt, std::nullopt, std::nullopt});
    a.reviews = std::move(reviews);
    s.apps = {a};
    await(t.repo.saveSnapshot(s));
    EXPECT_EQ(t.get("snapshot.json"), SnapshotJson::write(s));
    EXPECT_EQ(await(t.repo.cached()), s);
    EXPECT_FALSE(t.files.exists("snapshot.json.tmp"));
}

TEST(Repository, SavesLandInTheOrderTheyWereAskedForAndTheNewestStays) {
    RepoFixture t;
    // A long save asked for first, a short one after it: the short one must not finish first and be
    // overwritten.
    Snapshot big = snapshotWithReviews();
    std::vector<Review> many;
    for (int i = 0; i < 20'000; ++i)
        many.push_back(
            {std::to_string(i), "Author", 4, std::string(400, 'x'), big.at, {}, {}, {}, std::nullopt});
    AppData a = big.apps[0];
    a.reviews = std::move(many);
    big.apps = {a};
    Snapshot small = snapshotWithReviews();
    small.currency = "EUR";
    auto first = t.repo.saveSnapshot(big);
    auto second = t.repo.saveSnapshot(small);
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(t.get("snapshot.json"), SnapshotJson::write(small));
    EXPECT_EQ(await(t.repo.preview())->currency, "EUR");
}

TEST(Repository, ReplyIsRecordedAndSaved) {
    RepoFixture t;
    Snapshot s;
    s.at = DateTime::fromUtcMicros(0);
    AppData a;
    a.app = {"com.a", "A"};
    a.reviews = {{"r1", "x", 5, "good", s.at, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                 {"r2", "y", 1, "bad", s.at, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    AppData b;
    b.app = {"com.b", "B"};
    b.reviews = a.reviews;
    s.apps = {a, b};

    const Snapshot replied = await(t.repo.withReply(s, "com.a", "r2", "Sorry!"));
    EXPECT_EQ(replied.apps[0].reviews[1].reply(), "Sorry!");
    EXPECT_FALSE(replied.apps[0].reviews[0].reply());
    EXPECT_FALSE(replied.apps[1].reviews[1].reply());
    EXPECT_FALSE(s.apps[0].reviews[1].reply()); // the snapshot given is not changed in place
    EXPECT_EQ(await(t.repo.cached()), replied);

    t.put("snapshot.json", "{}");
    EXPECT_EQ(await(t.repo.withReply(s, "com.a", "missing", "x")), s); // nothing to change, still saved
    EXPECT_EQ(await(t.repo.cached()), s);
}

TEST(Repository, PreviewIsSavedBesideTheSnapshotAndOnlyServesThatFile) {
    RepoFixture t;
    EXPECT_FALSE(await(t.repo.preview()));
    Snapshot s = snapshotWithReviews();
    await(t.repo.saveSnapshot(s));
    const auto preview = await(t.repo.preview());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->partial);
    EXPECT_EQ(preview->apps[0].reviewMarks.size(), 3u);
    EXPECT_TRUE(preview->apps[0].reviews.isEmpty());
    EXPECT_EQ(await(t.repo.cached()), s);

    // A partial snapshot would lose every review: it is refused and the files stay as they were.
    const std::string before = t.get("snapshot.json");
    EXPECT_THROW(await(t.repo.saveSnapshot(*preview)), StateError);
    EXPECT_EQ(t.get("snapshot.json"), before);

    // A snapshot file written without its preview (a crash between the two, or an older version of the
    // app) is not described by the preview left from before.
    QThread::msleep(5);
    s.currency = "TRY";
    t.files.writeNow("snapshot.json", SnapshotJson::write(s));
    EXPECT_FALSE(await(t.repo.preview()));
    t.put("snapshot-preview.json", "{broken");
    EXPECT_FALSE(await(t.repo.preview()));
    t.files.removeNow("snapshot.json");
    await(t.repo.saveSnapshot(s));
    EXPECT_EQ(await(t.repo.preview())->currency, "TRY");
    t.files.removeNow("snapshot.json");
    EXPECT_FALSE(await(t.repo.preview()));
}
