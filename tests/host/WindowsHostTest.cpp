// The Windows host, built with MinGW, run under Wine against the stand-in module: what the module is given,
// how the window appears, is sized and closes, and what the executable carries.
#include "host/WineRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

namespace {
const QString kBuild = QStringLiteral(WINDOWS_BUILD_DIR);

// A folder of its own with the host and the stand-in as data\app.dll, told what to do by `control`.
struct HostFolder {
    QString dir;

    // The folder is emptied first because QFile::copy does not overwrite, and because a calls.txt
    // left by an earlier run would be read as this one's. The control file is closed when the
    // constructor ends, so its text is on disk before a test can start the host.
    HostFolder(const QString& name, const QString& control) : dir(kBuild + QStringLiteral("/runs/") + name) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir + QStringLiteral("/data"));
        QFile::copy(kBuild + QStringLiteral("/Tallymere.exe"), dir + QStringLiteral("/Tallymere.exe"));
        QFile::copy(kBuild + QStringLiteral("/data/app.dll"), dir + QStringLiteral("/data/app.dll"));
        QFile file(dir + QStringLiteral("/data/standin.txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(control.toUtf8());
    }

    QString exe() const { return dir + QStringLiteral("/Tallymere.exe"); }

    // The calls the stand-in received, one a line, in order.
    QStringList calls() const {
        QFile file(dir + QStringLiteral("/data/calls.txt"));
        // No file gives an empty list, so tests check for calls or positions before they index
        // into it.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

// The position of the first call that starts with `prefix`, or -1.
qsizetype indexOf(const QStringList& calls, const QString& prefix) {
    for (qsizetype i = 0; i < calls.size(); ++i)
        if (calls[i].startsWith(prefix)) return i;
    return -1;
}

QStringList reports(const QStringList& calls) {
    return calls.filter(QRegularExpression(QStringLiteral("^report ")));
}

// An empty argument is written as "-", which keeps a third word on its line: "arg 4 -".
QString hex(const QByteArray& bytes) {
    return bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes.toHex());
}

// Most tests here read one shared run and look at different parts of its log; those that need
// another DPI, control file or program do a run of their own. `result` is filled by the first call
// of shownAndClosed(), so a test must call that before it reads `result`.
class HostUnderWine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QString why;
        wine = Wine::prepare(kBuild, why);
        if (!wine) {
            // The one case the host cannot be tested: ctest counts the exit code as skipped.
            std::printf("SKIPPED: Wine cannot start here: %s\n", qPrintable(why));
            // _Exit ends the process without flushing stdio, so the message would be lost without
            // this.
            std::fflush(stdout);
            std::_Exit(77);
        }
    }

    // One run at 96 DPI that shows, reports, pictures, changes fonts, resizes and closes the window.
    static const HostFolder& shownAndClosed() {
        // The static is initialised once, by whichever test asks first, so the host runs a single
        // time and any test can still be run alone. The two reports in the control text lie on
        // either side of the resize: the first shows the window as it came up, the second the
        // window at 900 × 700.
        static const HostFolder folder = [] {
            const QString screenshot = QStringLiteral(SCREENS_DIR "/windows-host.bmp");
            HostFolder f(QStringLiteral("shown"),
                         QStringLiteral("report\ngrab %1\nfontchange\nresize 900 700\nreport\nclose\n")
                             .arg(QString(screenshot).replace(u'\\', u'/')));
            QDir().mkpath(QStringLiteral(SCREENS_DIR));
            QFile::remove(screenshot);
            result = wine->run(f.exe(), arguments());
            QImage(screenshot).save(QStringLiteral(SCREENS_DIR "/windows-host.png"));
            QFile::remove(screenshot);
            return f;
        }();
        return folder;
    }

    // Each argument is a different case for the conversion: plain ASCII, letters of two UTF-8
    // bytes, letters of three, a space that needs quoting on the command line, an empty argument,
    // and a character that takes a surrogate pair in UTF-16 and four bytes in UTF-8.
    static QStringList arguments() {
        return {QStringLiteral("--flag"),
                QStringLiteral("ğüşİ"),
                QStringLiteral("日本語"),
                QStringLiteral("a b"),
                QString(),
                QStringLiteral("😀")};
    }

    // Tests use it without a check, since SetUpTestSuite ends the process when it stays empty.
    static inline std::optional<Wine> wine;
    static inline Wine::Result result;
};

TEST_F(HostUnderWine, StartsTheModuleWithTheProjectAndUtf8Arguments) {
    const QStringList calls = shownAndClosed().calls();
    ASSERT_FALSE(calls.isEmpty()) << qPrintable(result.output);
    EXPECT_EQ(calls[0],
              QStringLiteral("engine_create assets=data\\assets icu=data\\icudtl.dat module=data\\app.dll "
                             "entrypoint=(default) argc=6"));
    const QStringList args = arguments();
    // The arguments follow engine_create, one a line, so argument i is call 1 + i: "a b" is
    // argument 3 and is expected in calls[4] as "arg 3 612062". value() gives an empty string past
    // the end, so a missing line fails the comparison instead of stopping the run.
    for (qsizetype i = 0; i < args.size(); ++i)
        EXPECT_EQ(calls.value(1 + i), QStringLiteral("arg %1 %2").arg(i).arg(hex(args[i].toUtf8())));
}

TEST_F(HostUnderWine, ShowsTheWindowMaximisedOnlyAfterTheFirstFrame) {
    const QStringList calls = shownAndClosed().calls();
    const qsizetype view = indexOf(calls, QStringLiteral("view_create "));
    const qsizetype frame = indexOf(calls, QStringLiteral("frame 1 drawn"));
    ASSERT_GE(view, 0) << qPrintable(calls.join(u'\n'));
    // A missing on_next_frame gives -1, which is below any view position, so this fails then too.
    EXPECT_LT(view, indexOf(calls, QStringLiteral("on_next_frame")));
    EXPECT_EQ(calls[indexOf(calls, QStringLiteral("force_redraw"))],
              QStringLiteral("force_redraw visible=0"));
    ASSERT_GE(frame, 0);
    EXPECT_EQ(calls[frame], QStringLiteral("frame 1 drawn visible=0"));
    // The window is hidden when the frame is drawn and visible and maximised in the very next
    // line, so it is the frame callback itself that shows it.
    EXPECT_EQ(calls.value(frame + 1), QStringLiteral("frame callback returned visible=1 zoomed=1"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(SCREENS_DIR "/windows-host.png")));
}

TEST_F(HostUnderWine, RestoredSizeIsTheLogicalSizeAt96Dpi) {
    const QStringList shown = reports(shownAndClosed().calls());
    ASSERT_FALSE(shown.isEmpty());
    // The client area given to the view is that of the hidden 1280 × 800 window.
    EXPECT_TRUE(shown[0].contains(QStringLiteral(" restored=10,10,1280x800 "))) << qPrintable(shown[0]);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("visible=1 zoomed=1"))) << qPrintable(shown[0]);
}

TEST_F(HostUnderWine, RestoredSizeIsScaledForA144DpiMonitor) {
    HostFolder folder(QStringLiteral("dpi144"), QStringLiteral("report\nclose\n"));
    const Wine::Result run = wine->run(folder.exe(), {}, 144);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    const QStringList shown = reports(folder.calls());
    ASSERT_FALSE(shown.isEmpty()) << qPrintable(folder.calls().join(u'\n'));
    // 144 / 96 = 1.5, and position and size both grow by it: 10 becomes 15, 1280 becomes 1920 and
    // 800 becomes 1200.
    EXPECT_TRUE(shown[0].contains(QStringLiteral(" restored=15,15,1920x1200 "))) << qPrintable(shown[0]);
}

TEST_F(HostUnderWine, ClosingTheWindowEndsTheProcessWithZero) {
    const QStringList calls = shownAndClosed().calls();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << qPrintable(result.output);
    const qsizetype closing = indexOf(calls, QStringLiteral("closing"));
    ASSERT_GE(closing, 0);
    // The view must go directly after the close, with no other call between them.
    EXPECT_EQ(calls.value(closing + 1), QStringLiteral("view_destroy"));
}

TEST_F(HostUnderWine, RegistersTheFileDialogPluginFirstAndTheUrlOpenerSecond) {
    const QStringList calls = shownAndClosed().calls();
    const qsizetype first = indexOf(calls, QStringLiteral("registrar "));
    ASSERT_GE(first, 0);
    // The four lines are compared as one block, so the order counts and a call between the two
    // registrations fails the test.
    EXPECT_EQ(
        calls.mid(first, 4),
        (QStringList{QStringLiteral("registrar file_dialogs"), QStringLiteral("provide file_dialogs table"),
                     QStringLiteral("registrar url_opener"), QStringLiteral("provide url_opener table")}));
    EXPECT_LT(indexOf(calls, QStringLiteral("view_create")), first);
}

TEST_F(HostUnderWine, AFontChangeIsOfferedToTheModuleAndReloadsItsFonts) {
    const QStringList calls = shownAndClosed().calls();
    const qsizetype sent = indexOf(calls, QStringLiteral("sending WM_FONTCHANGE"));
    ASSERT_GE(sent, 0);
    // The module must be offered the message before the fonts are reloaded, and both must come
    // straight after the sending.
    EXPECT_EQ(calls.mid(sent + 1, 2),
              (QStringList{QStringLiteral("offered WM_FONTCHANGE"), QStringLiteral("reload_fonts")}));
}

TEST_F(HostUnderWine, TheChildFillsTheClientAreaAfterAResize) {
    const QStringList shown = reports(shownAndClosed().calls());
    ASSERT_EQ(shown.size(), 2);
    // Client and child are captured as text and compared whole. The anchored parent=1 at the end
    // makes a report with any other parent fail to match.
    const QRegularExpression sizes(QStringLiteral(" window=\\S+ client=(\\S+) child=(\\S+) parent=1$"));
    for (const QString& report : shown) {
        const QRegularExpressionMatch m = sizes.match(report);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(report);
        EXPECT_EQ(m.captured(1), m.captured(2)) << qPrintable(report);
    }
    // 900 × 700 is the size of the outer window, and the position stays at 10,10. The first report
    // comes from the maximised window, so the child is checked at two different sizes.
    EXPECT_TRUE(shown[1].contains(QStringLiteral(" window=10,10,900x700 "))) << qPrintable(shown[1]);
}

TEST_F(HostUnderWine, AFailedViewEndsTheProcessWithOneBeforeTheLoop) {
    HostFolder folder(QStringLiteral("failview"), QStringLiteral("fail-view\nclose\n"));
    // Had the loop run, the window would wait for a close that never comes.
    const Wine::Result run = wine->run(folder.exe(), {}, 96, 20000);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("Failed to create view controller.")))
        << qPrintable(run.output);
    const QStringList calls = folder.calls();
    ASSERT_GE(calls.size(), 2);
    // The failure has to be the last call and the attempt the one before it, which shows that no
    // plug-in was registered and no frame asked for afterwards.
    EXPECT_TRUE(calls[calls.size() - 2].startsWith(QStringLiteral("view_create ")))
        << qPrintable(calls.join(u'\n'));
    EXPECT_EQ(calls.last(), QStringLiteral("view_create failed"));
}

// A folder of downloads holds whatever a web page dropped there: a dwmapi.dll beside the host, and libraries
// in the folder the host is started from. The host takes system libraries from the system folder only, and
// libraries asked for by name are never looked for in the current folder.
TEST_F(HostUnderWine, LibrariesPlantedBesideTheHostOrInTheCurrentFolderAreNeverLoaded) {
    HostFolder folder(QStringLiteral("planted"), QStringLiteral("load tallymere_addon.dll\nclose\n"));
    const QString current = folder.dir + QStringLiteral("/current");
    QDir().mkpath(current);
    QFile::copy(kBuild + QStringLiteral("/planted/dwmapi.dll"), folder.dir + QStringLiteral("/dwmapi.dll"));
    QFile::copy(kBuild + QStringLiteral("/planted/tallymere_addon.dll"),
                current + QStringLiteral("/tallymere_addon.dll"));
    // The last argument is the folder the host is started in, apart from the one that holds its
    // executable, so the two places are tested separately.
    const Wine::Result run = wine->run(folder.exe(), {}, 96, 60000, current);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_TRUE(folder.calls().contains(QStringLiteral("load tallymere_addon.dll missing")))
        << qPrintable(folder.calls().join(u'\n'));
    // A planted library writes its marker as soon as it is attached, so a missing marker shows
    // that it was not even loaded for a moment, whatever the call log says.
    EXPECT_FALSE(QFile::exists(folder.dir + QStringLiteral("/dwmapi.dll.loaded")));
    EXPECT_FALSE(QFile::exists(current + QStringLiteral("/tallymere_addon.dll.loaded")));
}

TEST_F(HostUnderWine, ArgumentsThatAreNotUtf16BecomeEmptyAndLongOnesAreCut) {
    const Wine::Result run = wine->run(kBuild + QStringLiteral("/utf16_check.exe"), {});
    // The program checks its own cases and ends with 0 only when none failed. The count in its
    // output also shows that it ran to its end, and has to be changed here when a case is added.
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("utf16_check: 7 of 7 cases right")))
        << qPrintable(run.output);
}
} // namespace
