/*
 * Checks that one copy runs per key: the first `claim` on a key returns true, and a later one
 * returns false while the running copy gets a signal saying what was asked. Both copies usually
 * live in one test thread, so that signal arrives only while events are processed, through
 * `processEvents` or `waitUntil`. Tests that look for the socket itself first point the
 * environment at temporary folders with `ScopedEnv`, then search them with `socketsBelow`. Keys
 * are fresh UUIDs, which keeps the tests apart from one another.
 */
#include "net/SingleInstance.h"
#include "support/TaskWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Sets an environment variable for the scope; a null value unsets it.
class ScopedEnv {
public:
    // Keeps the pointer, not a copy of the name, so the name must outlive the object; the string
    // literals used here do.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
        // Stays empty for a variable that was not set, so that the destructor removes it again
        // instead of leaving it set to an empty value.
        if (qEnvironmentVariableIsSet(name)) was_ = qgetenv(name);
        // Null and empty differ here: `QByteArray()` unsets the variable, while an empty but
        // non-null value would set it to nothing.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (was_)
            qputenv(name_, *was_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> was_;
};

// The paths are gathered before anything is returned, so a caller can delete the sockets without
// disturbing a directory walk. The iterator throws if the folder does not exist.
std::vector<std::filesystem::path> socketsBelow(const QString& folder) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.toStdString()))
        if (entry.is_socket()) out.push_back(entry.path());
    return out;
}

// A folder nobody but this user can enter or change.
bool isPrivate(const std::filesystem::path& folder) {
    // `lstat` does not follow a symbolic link, so a link to a private folder does not pass as one.
    struct stat st {};
    // The mask takes in the set-id and sticky bits too, so 0700 has to match exactly: 01700 fails
    // just as 0755 does.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0700;
}
} // namespace

TEST(SingleInstance, ALaterStartRaisesTheRunningCopyAndStandsDown) {
    const QString key = QUuid::createUuid().toString();
    // Held by pointer so that the running copy can be destroyed midway through the test.
    auto first = std::make_unique<SingleInstance>(key);
    ASSERT_TRUE(first->claim());
    int activations = 0;
    QObject::connect(first.get(), &SingleInstance::activated, [&activations] { ++activations; });

    SingleInstance second(key);
    EXPECT_FALSE(second.claim());
    QElapsedTimer waited;
    waited.start();
    // Gives up after two seconds, so a lost signal fails the check below instead of hanging the
    // test.
    while (activations == 0 && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(activations, 1);

    // Another data folder is another copy.
    EXPECT_TRUE(SingleInstance(QUuid::createUuid().toString()).claim());

    // Once the first is gone, the next start runs.
    first.reset();
    EXPECT_TRUE(SingleInstance(key).claim());
}

TEST(SingleInstance, ItsSocketLivesInAFolderOnlyTheUserCanWrite) {
    // Another user may own the usual fallback of the runtime folder in the shared temporary folder, and
    // listen there on any name this app could guess.
    const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    // In each case the runtime folder is missing or unfit, so the socket has to end up somewhere
    // else that is private.
    const struct {
        const char* name;
        std::function<QByteArray(const QString& scratch)> runtime; // a null value for none
    } cases[] = {
        {"no runtime folder", [](const QString&) { return QByteArray(); }},
        {"a runtime folder open to others",
         [](const QString& scratch) {
             // The umask can take bits away from the mode given to `mkdir`; the `chmod` after it
             // makes the folder 0755 for certain.
             const QByteArray path = QFile::encodeName(scratch + "/open");
             ::mkdir(path.constData(), 0755);
             ::chmod(path.constData(), 0755);
             return path;
         }},
        {"another user's runtime folder",
         [](const QString& scratch) {
             // Only root can give a folder away; for anyone else the root folder is another user's.
             if (::geteuid() != 0) return QByteArray("/");
             // The mode is already 0700, so the owner is the only thing wrong with this folder.
             const QByteArray path = QFile::encodeName(scratch + "/theirs");
             ::mkdir(path.constData(), 0700);
             EXPECT_EQ(::chown(path.constData(), 65534, 65534), 0);
             return path;
         }},
    };
    for (const auto& c : cases) {
        QTemporaryDir shared, scratch, cache;
        ::chmod(QFile::encodeName(shared.path()).constData(), 01777);
        // A plain file takes the name Qt falls back to in the temporary folder when there is no
        // usable runtime folder, so nothing can be created below that name.
        QFile taken(shared.path() + "/runtime-" + user);
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly)) << c.name;
        // Declared after the temporary folders and so destroyed before them: the environment is
        // restored before the folders it names are deleted.
        const ScopedEnv tmp("TMPDIR", QFile::encodeName(shared.path()));
        const ScopedEnv cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime(scratch.path()));

        const QString key = QUuid::createUuid().toString();
        SingleInstance first(key);
        ASSERT_TRUE(first.claim()) << c.name;
        // Without `QDir::System` the listing would leave out sockets, and one placed here would go
        // unnoticed.
        const QStringList inShared =
            QDir(shared.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(inShared.join(' ').toStdString(), ("runtime-" + user).toStdString()) << c.name;
        // The socket may be in either folder, but there must be exactly one across both.
        auto sockets = socketsBelow(scratch.path());
        for (auto& s : socketsBelow(cache.path()))
            sockets.push_back(s);
        ASSERT_EQ(sockets.size(), 1u) << c.name;
        EXPECT_TRUE(isPrivate(sockets[0].parent_path())) << c.name << ": " << sockets[0];
        // A second start in the same environment must arrive at the same place, or it would take
        // itself for the first.
        EXPECT_FALSE(SingleInstance(key).claim()) << c.name;
    }
}

TEST(SingleInstance, OnlyOneOfManyStartsRuns) {
    QTemporaryDir runtimeDir;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    {
        // With its socket gone from under it, the running copy still holds its data folder.
        const QString key = QUuid::createUuid().toString();
        SingleInstance first(key);
        ASSERT_TRUE(first.claim());
        for (const auto& socket : socketsBelow(runtimeDir.path()))
            std::filesystem::remove(socket);
        // There is no socket left to connect to, so the refusal cannot depend on reaching the
        // running copy.
        EXPECT_FALSE(SingleInstance(key).claim());
    }
    {
        // Starts at the same moment.
        const QString key = QUuid::createUuid().toString();
        constexpr int kStarts = 8;
        std::atomic<int> running = 0;
        // `ready` lines the threads up so that they claim together. `claimed` keeps every instance
        // alive until all have tried; otherwise the winner could be destroyed early and a late
        // thread could win as well, making the count 2.
        std::latch ready(kStarts), claimed(kStarts);
        std::vector<std::unique_ptr<QThread>> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.emplace_back(QThread::create([&] {
                // Created inside the thread, so that the object belongs to the thread that uses
                // it.
                SingleInstance instance(key);
                ready.arrive_and_wait();
                if (instance.claim()) ++running;
                claimed.arrive_and_wait();
            }));
            starts.back()->start();
        }
        // The threads use this block's locals by reference, and a `QThread` must not be destroyed
        // while running, so all are joined before the count is read.
        for (auto& t : starts)
            t->wait();
        EXPECT_EQ(running, 1);
    }
}

// Readable failures.
static void PrintTo(const OpenRequest& r, std::ostream* os) {
    *os << "{" << (r.packageName.empty() ? "(overview)" : r.packageName) << (r.reviews ? " | reviews" : "")
        << "}";
}

namespace {
// What the running copy was asked.
struct Asked {
    int activations = 0;
    std::vector<OpenRequest> opens;
    // The connections capture `this` and have no context object to end them, so an `Asked` must
    // stay where it is for as long as the instance can emit.
    explicit Asked(SingleInstance& instance) {
        QObject::connect(&instance, &SingleInstance::activated, [this] { ++activations; });
        QObject::connect(&instance, &SingleInstance::openRequested,
                         [this](const OpenRequest& r) { opens.push_back(r); });
    }
};
} // namespace

TEST(SingleInstance, ALaterStartHandsOverWhatItWasStartedFor) {
    const QString key = QUuid::createUuid().toString();
    SingleInstance first(key);
    ASSERT_TRUE(first.claim());
    Asked asked(first);
    // The last name contains the separators of a launch argument. It must arrive whole as a name,
    // not as "a b" with the reviews tab. The empty request is still an open request, with no app
    // named.
    const OpenRequest requests[] = {
        {"com.example.notes", true},
        {"com.example.notes"},
        {},
        {"a b&tab=reviews%"},
    };
    for (const OpenRequest& request : requests) {
        asked.opens.clear();
        EXPECT_FALSE(SingleInstance(key).claim(request)) << request.packageName;
        ASSERT_TRUE(waitUntil([&] { return !asked.opens.empty(); })) << request.packageName;
        EXPECT_EQ(asked.opens, std::vector<OpenRequest>{request});
    }
    // The plain request still only brings it forward.
    EXPECT_FALSE(SingleInstance(key).claim());
    // The count is not reset in the loop above, so 1 also shows that none of the four open
    // requests counted as an activation.
    EXPECT_TRUE(waitUntil([&] { return asked.activations == 1; }));
    // Still the last request of the loop, since the list is cleared only at the start of a round.
    EXPECT_EQ(asked.opens.size(), 1u);
}

TEST(SingleInstance, WhatArrivesOnItsSocketIsReadStrictly) {
    QTemporaryDir runtimeDir;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    SingleInstance first(QUuid::createUuid().toString());
    ASSERT_TRUE(first.claim());
    const auto sockets = socketsBelow(runtimeDir.path());
    ASSERT_EQ(sockets.size(), 1u);
    Asked asked(first);

    struct Case {
        const char* name;
        QByteArray sent;
        int activations;
        std::vector<OpenRequest> opens;
    };
    // A line counts only if it matches exactly; anything else is dropped without a signal. The NUL
    // case gives its length, 8 letters plus the NUL and the line end making 10, because the text
    // would otherwise stop at the NUL. The last case sends no line end at all, and the copy must
    // still hang up.
    const Case cases[] = {
        {"the plain request", "activate\n", 1, {}},
        {"an open request",
         "open tallymere:open?app=com.example.notes&tab=reviews\n",
         0,
         {{"com.example.notes", true}}},
        {"only the first line", "open tallymere:open?app=a\nactivate\n", 0, {{"a"}}},
        {"a malformed launch argument", "open tallymere:open?app=\n", 0, {}},
        {"another scheme", "open https://www.quillmoor.com/\n", 0, {}},
        {"no space", "opentallymere:open\n", 0, {}},
        {"two spaces", "open  tallymere:open\n", 0, {}},
        {"a word more", "activate now\n", 0, {}},
        {"in capitals", "ACTIVATE\n", 0, {}},
        {"a carriage return", "activate\r\n", 0, {}},
        {"a NUL", QByteArray("activate\0\n", 10), 0, {}},
        {"a line too long", "open tallymere:open?app=" + QByteArray(2000, 'a') + "\n", 0, {}},
        {"no end of line in sight", QByteArray(5000, 'a'), 0, {}},
    };
    for (const auto& c : cases) {
        asked.activations = 0;
        asked.opens.clear();
        QLocalSocket peer;
        // A full path is used as it stands, so this reaches the very socket found above.
        peer.connectToServer(QString::fromStdString(sockets[0].string()));
        ASSERT_TRUE(waitUntil([&] { return peer.state() == QLocalSocket::ConnectedState; })) << c.name;
        peer.write(c.sent);
        // The copy hangs up once it has read what it reads.
        ASSERT_TRUE(waitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; })) << c.name;
        // Checked straight after the hang-up with no further wait, so signals have to be emitted
        // before the peer sees the connection close.
        EXPECT_EQ(asked.activations, c.activations) << c.name;
        EXPECT_EQ(asked.opens, c.opens) << c.name;
    }
}
