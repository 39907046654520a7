/*
 * Exports through the top bar's button as a user would, then reads the saved files back and
 * compares them with the snapshot on screen. The helper clicks the button, answers the file dialog
 * and waits until the button is enabled again, which marks the end of an export. The same button
 * exports the table of apps from the overview and the daily figures once an app is open. The
 * outcome is read from the message at the foot of the window as well as from the file.
 */
#include "core/DateTime.h"
#include "present/Metrics.h"
#include "present/StatusInfo.h"
#include "ui/CsvRead.h"
#include "ui/FileDialogs.h"
#include "ui/Named.h"
#include "ui/Screens.h"
#include "ui/theme/Text.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

// The top bar's export against the sandbox, read back as a spreadsheet would.
namespace {
// Members of a JSON object without its braces, so that each test can add its language before
// closing the object.
constexpr auto kSettings = R"("buckets":["pubsite_prod_111","pubsite_prod_222"])";
using Rows = CsvRows;

// Presses the export button and types the name in that folder of the dialog; what the dialog suggested.
QString exportTo(Shown& s, const QString& folder, const QString& typed) {
    named<QToolButton>(s.shell(), "exportButton")->click();
    QFileDialog* dialog = fileDialog(s.window, "exportDialog");
    EXPECT_FALSE(named<QToolButton>(s.shell(), "exportButton")->isEnabled());
    // Read before choose() types over the name. value(0) gives an empty string when nothing is
    // suggested, where indexing would go out of range.
    const QString suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    choose(dialog, folder, typed);
    EXPECT_TRUE(waitUntil([&] { return named<QToolButton>(s.shell(), "exportButton")->isEnabled(); }));
    return suggested;
}

QString footMessage(Shell& shell) {
    const QLabel* message = named<QLabel>(shell, "footMessage");
    // A hidden label may still hold text, so only a visible one counts as a message.
    return message->isVisible() ? message->text() : QString();
}
} // namespace

TEST(Export, BothFilesAreSavedWhereChosenAndReadBackWithTheirColumns) {
    Shown s(std::string("{") + kSettings + R"(,"language":"en"})", 3);
    QTemporaryDir folder;
    const Snapshot& snapshot = *s.dashboard.controller->state().snapshot;
    const std::string today = dayKey(QDate::currentDate()), cur = snapshot.currency;

    const QString apps = folder.filePath("apps.csv");
    EXPECT_EQ(exportTo(s, folder.path(), "apps.csv"), qs("tallymere-uygulamalar-" + today + ".csv"));
    EXPECT_EQ(footMessage(s.shell()).toStdString(), ("Saved: " + apps).toStdString());
    const QByteArray bytes = bytesOf(apps);
    // Python's utf-8 decoder keeps a byte order mark, so with one the first column would not read
    // back as plain "app".
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const Rows appRows = readCsv(apps);
    // One row for each app, in the snapshot's order, below the header row; hence the i + 1 in the
    // loop.
    ASSERT_EQ(appRows.size(), snapshot.apps.size() + 1);
    EXPECT_EQ(appRows[0], (std::vector<std::string>{
                              "app", "package", "status", "earnings_" + cur, "impressions", "ecpm_" + cur,
                              "installs", "active_devices", "crash_rate_pct", "anr_rate_pct", "avg_stars"}));
    for (std::size_t i = 0; i < snapshot.apps.size(); ++i) {
        ASSERT_EQ(appRows[i + 1].size(), appRows[0].size());
        EXPECT_EQ(appRows[i + 1][0], snapshot.apps[i].app.title);
        EXPECT_EQ(appRows[i + 1][1], snapshot.apps[i].app.packageName);
    }

    const AppData& first = snapshot.apps[0];
    // With an app open, the same button exports that app's days, and the suggested name carries
    // its package instead.
    s.shell().open(first.app.packageName);
    const QString daily = folder.filePath("daily.csv");
    EXPECT_EQ(exportTo(s, folder.path(), "daily.csv"),
              qs("tallymere-" + first.app.packageName + "-" + today + ".csv"));
    EXPECT_EQ(footMessage(s.shell()).toStdString(), ("Saved: " + daily).toStdString());
    const Rows dayRows = readCsv(daily);
    ASSERT_GE(dayRows.size(), 29u); // every day of the 28 days up to today, at least
    EXPECT_EQ(dayRows[0], (std::vector<std::string>{"date", "earnings_" + cur, "installs", "uninstalls",
                                                    "active_devices", "crash_rate_pct", "anr_rate_pct"}));
    for (std::size_t i = 1; i < dayRows.size(); ++i) {
        ASSERT_EQ(dayRows[i].size(), dayRows[0].size());
        // Row 0 is the header, so the first pair of days is rows 1 and 2. The strict comparison
        // also rules out a day written twice.
        if (i > 1) {
            EXPECT_LT(dayRows[i - 1][0], dayRows[i][0]);
        }
    }
    EXPECT_EQ(dayRows.back()[0], today);
}

// Runs a cancelled, a failed and a successful export in one window, in that order, so the last one
// also shows that a failure does not block the next export and that its message is replaced.
TEST(Export, ACancelledExportDoesNothingAndAFailedOneSaysWhyInTheLanguageShown) {
    Shown s(std::string("{") + kSettings + R"(,"language":"tr"})", 2);
    QTemporaryDir folder;
    Shell& shell = s.shell();

    named<QToolButton>(shell, "exportButton")->click();
    fileDialog(s.window, "exportDialog")->reject();
    // Lets whatever the closed dialog has posted run before the state is checked.
    QApplication::processEvents();
    EXPECT_TRUE(named<QToolButton>(shell, "exportButton")->isEnabled());
    EXPECT_EQ(footMessage(shell), "");
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // A folder typed with the name that does not exist.
    const QString nowhere = folder.filePath("missing/apps.csv");
    // The dialog goes to a folder that exists and only the typed name leads on to one that does
    // not, so the failure comes from the typed part.
    exportTo(s, folder.path(), "missing/apps.csv");
    // Only the beginning is compared, because the reason for the failure follows the path.
    EXPECT_TRUE(footMessage(shell).startsWith("Dosya kaydedilemedi: " + nowhere))
        << footMessage(shell).toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));

    const QString apps = folder.filePath("uygulamalar.csv");
    exportTo(s, folder.path(), "uygulamalar.csv");
    EXPECT_EQ(footMessage(shell).toStdString(), ("Kaydedildi: " + apps).toStdString());
    // The status column speaks the language shown.
    const Snapshot& snapshot = *s.dashboard.controller->state().snapshot;
    // Built from the snapshot and overrides the window itself holds, so the expected statuses rest
    // on the same data as the exported ones.
    const Metrics metrics(snapshot, Range::d28, s.dashboard.controller->state().settings.overrides);
    const Rows rows = readCsv(apps);
    ASSERT_EQ(rows.size(), snapshot.apps.size() + 1);
    for (std::size_t i = 0; i < snapshot.apps.size(); ++i) {
        const AppStatus status = metrics.status(snapshot.apps[i]);
        // The live status is compared with its Turkish word itself, so the check does not rest on
        // statusInfo alone for the language.
        EXPECT_EQ(rows[i + 1][2], status == AppStatus::live ? "Yayında" : statusInfo(status).label);
    }
}
