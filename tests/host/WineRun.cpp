#include "host/WineRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
const QString kWine = QStringLiteral("/usr/lib/wine/wine64");
const QString kWineServer = QStringLiteral("/usr/lib/wine/wineserver");
// Large enough that the 150 % window fits whole, as it would on a screen with that scale.
const QString kScreen = QStringLiteral("-screen 0 2560x1600x24");

// Wine links the user's Desktop, Documents and the rest to folders in HOME. The prefix is kept between test
// runs, and the runs' own HOME is a temporary folder (scripts/with-keyring.sh): once it is gone, every file
// dialog crashes in Wine, which cannot make its desktop folder. So each prefix has a HOME of its own.
QString homeOf(const QString& prefix) {
    return prefix + QStringLiteral("/unix-home");
}

QProcessEnvironment environment(const QString& prefix) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    env.insert(QStringLiteral("HOME"), homeOf(prefix));
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No Mono or Gecko: nothing here needs them, and Wine would ask to install them.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    // Arguments reach Wine as UTF-8.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Qt writes its messages to standard error only where it sees a console window, which Wine has not.
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    return env;
}

// Runs a command in a fresh virtual display; its exit code, or -1 when it did not finish in time.
int inDisplay(const QString& prefix, const QStringList& command, const QString& folder, int timeoutMs,
              QString* output = nullptr, bool* timedOut = nullptr) {
    QProcess process;
    process.setProcessEnvironment(environment(prefix));
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("xvfb-run"),
                  QStringList{QStringLiteral("-a"), QStringLiteral("-s"), kScreen} + command);
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    if (output) *output = QString::fromUtf8(process.readAll());
    if (timedOut) *timedOut = !finished;
    return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool waitForServer(const QString& prefix) {
    QProcess server;
    server.setProcessEnvironment(environment(prefix));
    server.start(kWineServer, {QStringLiteral("-w")});
    return server.waitForFinished(60000);
}

// Wine's `reg` with `arguments` in the prefix; false, with its exit and what it printed in `why`, when it
// failed. `reg` prints its complaints on standard output.
bool runReg(const QString& prefix, const QStringList& arguments, QString& why) {
    QProcess reg;
    reg.setProcessEnvironment(environment(prefix));
    reg.setProcessChannelMode(QProcess::MergedChannels);
    reg.start(kWine, QStringList{QStringLiteral("reg")} + arguments);
    const bool finished = reg.waitForFinished(120000);
    if (finished && reg.exitStatus() == QProcess::NormalExit && reg.exitCode() == 0) return true;
    why = QStringLiteral("wine reg %1 failed (%2): %3")
              .arg(arguments.join(u' '),
                   !finished                                  ? QStringLiteral("no end in 120 s")
                   : reg.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit %1").arg(reg.exitCode())
                                                              : QStringLiteral("crashed"),
                   QString::fromUtf8(reg.readAll()));
    return false;
}

// Creates a prefix with Wine managing its own windows (there is no window manager) at the given DPI. Qt takes
// Wine's interface font, Tahoma, for the application's, and where Wine has no Tahoma it falls back to the
// first family it knows, here a serif for mathematics that lacks some Turkish capitals: DejaVu Sans, the face
// the Linux build shows, stands in for it as Segoe UI does on Windows.
bool createPrefix(const QString& prefix, int dpi, QString& why) {
    const QList<QStringList> settings{
        {QStringLiteral("HKCU\\Software\\Wine\\X11 Driver"), QStringLiteral("Managed"),
         QStringLiteral("REG_SZ"), QStringLiteral("N")},
        {QStringLiteral("HKCU\\Control Panel\\Desktop"), QStringLiteral("LogPixels"),
         QStringLiteral("REG_DWORD"), QString::number(dpi)},
        {QStringLiteral("HKCU\\Software\\Wine\\Fonts\\Replacements"), QStringLiteral("Tahoma"),
         QStringLiteral("REG_SZ"), QStringLiteral("DejaVu Sans")},
    };
    // The stamp holds the settings the prefix was made with; a prefix made with others is made again.
    QByteArray made = "HOME|" + homeOf(prefix).toUtf8() + '\n';
    for (const QStringList& s : settings)
        made += s.join(u'|').toUtf8() + '\n';
    const QString ready = prefix + QStringLiteral("/.tallymere-ready");
    QFile stamp(ready);
    if (stamp.open(QIODevice::ReadOnly) && stamp.readAll() == made) return true;
    stamp.close();
    QDir(prefix).removeRecursively();
    QDir().mkpath(homeOf(prefix));
    QString output;
    if (inDisplay(prefix, {kWine, QStringLiteral("wineboot"), QStringLiteral("-i")}, QDir::tempPath(), 180000,
                  &output) != 0) {
        why = QStringLiteral("wineboot failed: ") + output.right(400);
        return false;
    }
    // What wineboot started ends with its display; the settings go into a prefix at rest.
    if (!waitForServer(prefix)) {
        why = QStringLiteral("the wineserver did not stop after wineboot");
        return false;
    }
    for (const QStringList& s : settings) {
        const QStringList add{QStringLiteral("add"), s[0], QStringLiteral("/v"), s[1],
                              QStringLiteral("/t"),  s[2], QStringLiteral("/d"), s[3],
                              QStringLiteral("/f")};
        // On a loaded machine reg has once failed in a prefix just made, without a word on standard error; a
        // second try tells a passing hitch from a fault, and the log keeps the first complaint.
        if (runReg(prefix, add, why)) continue;
        qWarning("%s; trying once more", qPrintable(why));
        if (!waitForServer(prefix) || !runReg(prefix, add, why)) return false;
    }
    if (!waitForServer(prefix)) {
        why = QStringLiteral("the wineserver did not stop");
        return false;
    }
    return stamp.open(QIODevice::WriteOnly) && stamp.write(made) == made.size();
}
} // namespace

std::optional<Wine> Wine::prepare(const QString& buildFolder, QString& why, QList<int> dpis) {
    if (!QFile::exists(kWine)) {
        why = kWine + QStringLiteral(" is missing (scripts/deps.sh installs wine64)");
        return std::nullopt;
    }
    Wine wine;
    wine.prefixes_ = buildFolder + QStringLiteral("/wine");
    for (const int dpi : dpis)
        if (!createPrefix(wine.prefix(dpi), dpi, why)) return std::nullopt;
    return wine;
}

bool Wine::reg(const QStringList& arguments, int dpi) const {
    QString why;
    if (!runReg(prefix(dpi), arguments, why)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    // The wineserver writes the registry out when it stops; the next program may start another.
    return waitForServer(prefix(dpi));
}

QString Wine::prefix(int dpi) const {
    return prefixes_ + u'/' + QString::number(dpi);
}

Wine::Result Wine::run(const QString& program, const QStringList& arguments, int dpi, int timeoutMs,
                       const QString& folder) const {
    Result result;
    result.exitCode = inDisplay(prefix(dpi), QStringList{kWine, program} + arguments,
                                folder.isEmpty() ? QFileInfo(program).absolutePath() : folder, timeoutMs,
                                &result.output, &result.timedOut);
    return result;
}

QString Wine::windowsPath(const QString& path) {
    return QStringLiteral("Z:") + QString(path).replace(u'/', u'\\');
}
