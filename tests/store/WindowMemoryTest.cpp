/*
 * Checks how the window's state is loaded, saved after a delay and rescued from a bad file, using
 * real files in a temporary folder. A test puts a starting file or folder in place, builds a
 * `WindowMemory` on it, makes changes through the `keep...` calls, then reads back what reached
 * the disk. A write is brought about in one of three ways: waiting out the delay, calling `flush`,
 * or destroying the object. Tests that expect a warning collect it in one list shared by the whole
 * file.
 */
#include "store/WindowMemory.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <memory>

namespace {
// Global because Qt's message handler is a plain function pointer and cannot carry state of its
// own.
QStringList g_warnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) g_warnings << message;
}

// The warnings printed while it is in scope.
struct Warnings {
    QtMessageHandler previous;
    // Clears the shared list, so a second instance opened inside the first would wipe what the
    // first had gathered.
    Warnings() {
        g_warnings.clear();
        previous = qInstallMessageHandler(keepWarning);
    }
    ~Warnings() { qInstallMessageHandler(previous); }
};

constexpr int kDelay = 100;
} // namespace

TEST(WindowMemory, ADamagedFileIsKeptAsideAndTheWindowStartsAsNew) {
    // The last three are well-formed JSON with unusable values: text for a flag, a negative width,
    // and a period of 365.
    const std::string cases[] = {
        "not json",
        std::string("{\"period\":28,\"view\":\"cards\"\xff"), // cut short in a write of another program
        R"({"maximized":"yes"})",
        R"({"geometry":{"x":0,"y":0,"width":-5,"height":600}})",
        R"({"period":365})",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        TempFiles t;
        t.put("window.json", text);
        // Must come before `memory`, whose constructor already reads the file and warns.
        Warnings warnings;
        {
            WindowMemory memory(t.files, kDelay);
            EXPECT_EQ(memory.saved(), SavedWindow{});
            EXPECT_FALSE(t.files.exists("window.json"));
            EXPECT_EQ(t.get("window.json.damaged"), text);
            // Stops the test here if the list is empty, since the next line reads its first entry.
            ASSERT_EQ(g_warnings.size(), 1);
            EXPECT_TRUE(g_warnings[0].contains(t.files.path("window.json"))) << g_warnings[0].toStdString();
            // Left pending on purpose: the end of this block destroys `memory`, which writes the
            // change.
            memory.keepPeriodDays(7);
        }
        // The next save starts a sound file and leaves what the damaged one held alone.
        EXPECT_EQ(SavedWindow::parse(t.get("window.json"))->periodDays, 7);
        EXPECT_EQ(t.get("window.json.damaged"), text);
    }
}

TEST(WindowMemory, AFolderInTheFilesPlaceIsMovedAsideSoTheStateCanBeSaved) {
    TempFiles t;
    ASSERT_TRUE(QDir(t.files.dir()).mkdir("window.json"));
    Warnings warnings;
    WindowMemory memory(t.files, kDelay);
    EXPECT_EQ(memory.saved(), SavedWindow{});
    EXPECT_TRUE(QFileInfo(t.files.path("window.json.damaged")).isDir());
    memory.keepCardsView(false);
    memory.flush();
    EXPECT_FALSE(SavedWindow::parse(t.get("window.json"))->cardsView);
}

TEST(WindowMemory, ChangesAreWrittenWhenTheyStopNotOneByOne) {
    TempFiles t;
    // Held by pointer so that `reset` can end it before a second instance reads the file.
    auto memory = std::make_unique<WindowMemory>(t.files, kDelay);
    // A window dragged across the screen and let go.
    for (int x = 0; x <= 300; ++x)
        memory->keepGeometry(QRect(x, 40, 1000, 700), false);
    memory->keepCardsView(false);
    memory->keepCollapsed({AppStatus::live});
    // The event loop has not run yet, so all 301 positions and the two later changes are still
    // waiting.
    EXPECT_FALSE(t.files.exists("window.json"));
    ASSERT_TRUE(waitUntil([&t] { return t.files.exists("window.json"); }));
    SavedWindow expected;
    // The last position of the loop wins: x is 300.
    expected.geometry = QRect(300, 40, 1000, 700);
    expected.cardsView = false;
    expected.collapsed = {AppStatus::live};
    EXPECT_EQ(SavedWindow::parse(t.get("window.json")), expected);
    EXPECT_FALSE(t.files.exists("window.json.tmp"));
    memory.reset();
    EXPECT_EQ(WindowMemory(t.files).saved(), expected);
}

TEST(WindowMemory, AtTheEndOnlyWhatIsPendingIsWritten) {
    // Neither sorted nor compact, with a member of a newer version: any write would show.
    const std::string onDisk = "{ \"period\": 90, \"future\": 1 }";
    struct Case {
        const char* name;
        std::optional<std::string> before;
        std::function<void(WindowMemory&)> change;
        std::optional<std::string> after; // none: as it was; "" : no file
    };
    const Case cases[] = {
        {"a change still waiting", onDisk, [](WindowMemory& m) { m.keepPeriodDays(7); },
         R"({"maximized":false,"view":"cards","period":7,"collapsed":["draft","unknown"]})"},
        {"no change", onDisk, [](WindowMemory&) {}, std::nullopt},
        {"a change undone before its moment", onDisk,
         [](WindowMemory& m) {
             // Moves away from the stored 90 and back, so nothing differs from the disk when
             // `memory` ends.
             m.keepPeriodDays(28);
             m.keepPeriodDays(90);
         },
         std::nullopt},
        {"a first run left as it was", std::nullopt,
         [](WindowMemory& m) { m.keepCollapsed(m.saved().collapsed); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFiles t;
        if (c.before) t.put("window.json", *c.before);
        {
            // A delay far longer than the case lasts, which leaves any write to the destructor.
            WindowMemory memory(t.files, 60'000);
            c.change(memory);
        }
        // A case without `after` must have a `before`, which is dereferenced here.
        if (!c.after)
            EXPECT_EQ(t.get("window.json"), *c.before);
        else if (c.after->empty())
            EXPECT_FALSE(t.files.exists("window.json"));
        else
            EXPECT_EQ(t.get("window.json"), *c.after);
    }
}

TEST(WindowMemory, AWriteThatFailsIsLoggedAndTriedAgainWithTheNextChange) {
    TempFiles t;
    // This folder does not exist yet, so the first write has nowhere to go.
    const QString blocked = t.dir.path() + "/gone";
    WindowMemory memory(LocalFiles(blocked), kDelay);
    Warnings warnings;
    memory.keepPeriodDays(7);
    memory.flush();
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings[0].contains(blocked)) << g_warnings[0].toStdString();
    ASSERT_TRUE(QDir().mkpath(blocked));
    // Changes the view alone; finding period 7 in the file as well proves the failed change was
    // not dropped.
    memory.keepCardsView(false);
    memory.flush();
    const auto written = SavedWindow::parse(LocalFiles(blocked).readNow("window.json"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->periodDays, 7);
    EXPECT_FALSE(written->cardsView);
}
