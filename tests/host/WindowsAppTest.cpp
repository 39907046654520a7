// The real Windows deliverable (scripts/build-windows.sh with the SDK) under Wine: the set-up guide on an
// empty data folder, the dashboard refreshed from the sandbox on loopback, the zip from a fresh prefix, and
// what every program in the folder imports.
#include "host/WineRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {
const QString kBuild = QStringLiteral(WINDOWS_BUILD_DIR);
const QString kDeliverable = kBuild + QStringLiteral("-app/Tallymere");
const QString kZip = kBuild + QStringLiteral("-app/Tallymere-" TALLYMERE_VERSION_NUMBER "-win64.zip");
const QString kDriver = kBuild + QStringLiteral("/app_driver.exe");

// The app's data folder in a prefix: %APPDATA%\Tallymere\Tallymere of its one user.
QString dataFolder(const QString& prefix) {
    const QString users = prefix + QStringLiteral("/drive_c/users");
    for (const QString& user : QDir(users).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (user != QStringLiteral("Public"))
            return users + u'/' + user + QStringLiteral("/AppData/Roaming/Tallymere/Tallymere");
    return {};
}

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(text);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The driver's picture as a PNG in the screens folder; false when it shows one colour only.
bool savePicture(const QString& bmp, const QString& name) {
    QImage image(bmp);
    QFile::remove(bmp);
    if (image.isNull()) return false;
    QDir().mkpath(QStringLiteral(SCREENS_DIR));
    image.save(QStringLiteral(SCREENS_DIR "/") + name + QStringLiteral(".png"));
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// The sandbox on loopback, writing its endpoints and credentials into a data folder.
class Sandbox {
public:
    explicit Sandbox(const QString& data) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(SANDBOX_BINARY),
                       {QStringLiteral("--auto-approve"), QStringLiteral("--data-dir"), data});
        while (process_.waitForReadyRead(30000))
            if (process_.readAll().contains("listening")) return;
        ADD_FAILURE() << "the sandbox did not start";
    }
    ~Sandbox() {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

class AppUnderWine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QFile::exists(kDeliverable + QStringLiteral("/Tallymere.exe"))) {
            std::printf(
                "SKIPPED: the real Windows module is not built: no Windows SDK. scripts/windows-sdk.sh "
                "makes it once (minutes from the prebuilt Qt, one to two hours from source); "
                "./test then builds and tests the module\n");
            std::fflush(stdout);
            std::_Exit(77);
        }
        QString why;
        wine = Wine::prepare(kBuild + QStringLiteral("/app-wine"), why, {96});
        if (!wine) {
            std::printf("SKIPPED: Wine cannot start here: %s\n", qPrintable(why));
            std::fflush(stdout);
            std::_Exit(77);
        }
    }

    // A clean data folder in the prefix, holding `settings` when given.
    static QString freshData(const QByteArray& settings) {
        const QString data = dataFolder(wine->prefix(96));
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        if (!settings.isEmpty()) writeFile(data + QStringLiteral("/settings.json"), settings);
        return data;
    }

    static Wine::Result drive(const QString& exe, const QString& bmp, const QString& awaited,
                              const QStringList& more = {}) {
        return wine->run(kDriver, QStringList{Wine::windowsPath(exe), Wine::windowsPath(bmp), awaited} + more,
                         96, 240000);
    }

    static inline std::optional<Wine> wine;
};

struct Language {
    const char* code;
    QByteArray settings;
};
const Language kLanguages[] = {{"en", R"({"language":"en"})"}, {"tr", R"({"language":"tr"})"}};

TEST_F(AppUnderWine, AnEmptyDataFolderShowsTheSetUpGuideInEnglishAndTurkish) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.code);
        freshData(language.settings);
        const QString bmp = kBuild + QStringLiteral("/setup.bmp");
        const Wine::Result run =
            drive(kDeliverable + QStringLiteral("/Tallymere.exe"), bmp, QStringLiteral("-"));
        EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: first frame"))) << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: exit 0"))) << qPrintable(run.output);
        EXPECT_TRUE(savePicture(bmp, QStringLiteral("windows-setup-") + QLatin1String(language.code)));
    }
}

// The set-up guide's file picker is the system's dialog, shown by the host's plug-in: a cancel leaves the
// guide as it was, and a picked client file is read and kept, sealed.
TEST_F(AppUnderWine, TheClientFileIsPickedInTheHostsDialog) {
    const QString data = freshData(R"({"language":"en"})");
    const QString picked = kBuild + QStringLiteral("/picked/client_secret_desktop.json");
    QDir().mkpath(QFileInfo(picked).path());
    writeFile(picked,
              R"({"installed":{"client_id":"1-desktop.apps.googleusercontent.com",)"
              R"("client_secret":"picked-secret","auth_uri":"https://accounts.google.com/o/oauth2/auth",)"
              R"("token_uri":"https://oauth2.googleapis.com/token","redirect_uris":["http://localhost"]}})");
    const Wine::Result run = drive(kDeliverable + QStringLiteral("/Tallymere.exe"), QStringLiteral("-"),
                                   Wine::windowsPath(data + QStringLiteral("/client.json")),
                                   {QStringLiteral("60"), Wine::windowsPath(picked)});
    EXPECT_EQ(run.output.count(QStringLiteral("app_driver: dialog \"Choose the JSON file\"")), 2)
        << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: dialog cancelled")))
        << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: dialog picked"))) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: file appeared"))) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: exit 0"))) << qPrintable(run.output);
    EXPECT_TRUE(readFile(data + QStringLiteral("/client.json")).startsWith("tallymere-dpapi:1:"));
}

// Signed in by the sandbox's files, the app refreshes from it on loopback, paints the dashboard and writes
// the snapshot; the token it saves again is sealed with DPAPI. Wine has no toast service: the app says so,
// with the step that failed, through OutputDebugString as on a user's Windows, and runs on.
TEST_F(AppUnderWine, TheSandboxSignsTheAppInAndTheDashboardIsRefreshed) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.code);
        QByteArray settings = language.settings;
        settings.replace("{", R"({"buckets":["pubsite_prod_111","pubsite_prod_222"],)");
        const QString data = freshData(settings);
        const Sandbox sandbox(data);
        ASSERT_TRUE(readFile(data + QStringLiteral("/token.json")).startsWith('{'));
        const QString bmp = kBuild + QStringLiteral("/dashboard.bmp");
        const Wine::Result run = drive(kDeliverable + QStringLiteral("/Tallymere.exe"), bmp,
                                       Wine::windowsPath(data + QStringLiteral("/snapshot.json")));
        EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: file appeared")))
            << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: exit 0"))) << qPrintable(run.output);
        EXPECT_TRUE(savePicture(bmp, QStringLiteral("windows-dashboard-") + QLatin1String(language.code)));
        EXPECT_TRUE(readFile(data + QStringLiteral("/snapshot.json")).contains("\"apps\""));
        EXPECT_TRUE(readFile(data + QStringLiteral("/token.json")).startsWith("tallymere-dpapi:1:"));
        EXPECT_TRUE(run.output.contains(
            QRegularExpression(QStringLiteral("app_driver: app says: Desktop notifications are off: \\w"))))
            << qPrintable(run.output);
    }
}

TEST_F(AppUnderWine, TheZipRunsFromAFreshPrefix) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), kZip, QStringLiteral("-d"), scratch.path()});
    ASSERT_TRUE(unzip.waitForFinished(60000) && unzip.exitCode() == 0)
        << qPrintable(unzip.readAllStandardError());
    QString why;
    const std::optional<Wine> fresh = Wine::prepare(scratch.path(), why, {96});
    ASSERT_TRUE(fresh) << qPrintable(why);
    const QString exe =
        scratch.path() + QStringLiteral("/Tallymere-" TALLYMERE_VERSION_NUMBER "-win64/Tallymere.exe");
    const Wine::Result run =
        fresh->run(kDriver, {Wine::windowsPath(exe), QStringLiteral("-"), QStringLiteral("-")}, 96, 240000);
    EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: first frame"))) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: exit 0"))) << qPrintable(run.output);
}

// The libraries every Windows we run on has; anything else a program in the folder imports must be in it.
const QStringList kWindowsLibraries{
    "advapi32", "authz",         "bcrypt",  "comdlg32", "crypt32",  "d3d11",    "d3d9",   "dwmapi",
    "dwrite",   "dxgi",          "gdi32",   "imm32",    "iphlpapi", "kernel32", "mpr",    "msvcrt",
    "ncrypt",   "netapi32",      "ole32",   "oleaut32", "secur32",  "setupapi", "shcore", "shell32",
    "shlwapi",  "user32",        "userenv", "uxtheme",  "version",  "winmm",    "ws2_32", "wtsapi32",
    "dnsapi",   "runtimeobject", "combase", "comctl32", "d2d1",     "winspool", "winhttp"};

TEST(WindowsDeliverable, EveryImportIsInTheFolderOrAWindowsLibrary) {
    if (!QFile::exists(kDeliverable + QStringLiteral("/Tallymere.exe"))) GTEST_SKIP() << "no Windows SDK";
    QProcess find;
    find.start(QStringLiteral("find"),
               {kDeliverable, QStringLiteral("-iname"), QStringLiteral("*.dll"), QStringLiteral("-o"),
                QStringLiteral("-iname"), QStringLiteral("*.exe")});
    ASSERT_TRUE(find.waitForFinished());
    const QStringList programs =
        QString::fromUtf8(find.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QStringList shipped;
    for (const QString& p : programs)
        shipped << QFileInfo(p).fileName().toLower();
    ASSERT_GE(programs.size(), 10);
    const QRegularExpression dllName(QStringLiteral("DLL Name: (\\S+)"));
    for (const QString& program : programs) {
        QProcess objdump;
        objdump.start(QStringLiteral("x86_64-w64-mingw32-objdump"), {QStringLiteral("-p"), program});
        ASSERT_TRUE(objdump.waitForFinished(60000));
        const QString dump = QString::fromUtf8(objdump.readAllStandardOutput());
        for (const QRegularExpressionMatch& m : dllName.globalMatch(dump)) {
            const QString dll = m.captured(1).toLower();
            const bool windows = kWindowsLibraries.contains(dll.chopped(4)) || dll.startsWith("api-ms-win-");
            EXPECT_TRUE(windows || shipped.contains(dll))
                << qPrintable(program) << " imports " << qPrintable(dll);
        }
    }
}
// How far the set-up guide's side panel reaches into a picture of it: the first pixel, halfway down, in the
// colour of the page beside it.
int panelWidth(const QImage& image) {
    const int y = image.height() / 2;
    const QRgb page = image.pixel(image.width() - 1, y);
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == page) return x;
    return image.width();
}

// Windows' "Make text bigger" enlarges the whole window, laid out as at 100 %: at 150 % the guide's side
// panel is half as wide again. Last of the tests in the shared prefix, whose setting it changes for a while.
TEST_F(AppUnderWine, WindowsLargerTextEnlargesTheWholeWindow) {
    const QString accessibility = QStringLiteral("HKCU\\Software\\Microsoft\\Accessibility");
    const QStringList value{QStringLiteral("/v"), QStringLiteral("TextScaleFactor")};
    const auto guide = [](const char* name) {
        freshData(R"({"language":"en"})");
        const QString bmp = kBuild + QStringLiteral("/text.bmp");
        const Wine::Result run =
            drive(kDeliverable + QStringLiteral("/Tallymere.exe"), bmp, QStringLiteral("-"));
        EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: first frame"))) << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(QStringLiteral("app_driver: exit 0"))) << qPrintable(run.output);
        const QImage image(bmp);
        EXPECT_TRUE(savePicture(bmp, QLatin1String(name)));
        return image;
    };
    const QImage plain = guide("windows-setup-text-100");
    // The other tests find the prefix as it was, whatever happens here.
    struct Restore {
        QStringList remove;
        ~Restore() { EXPECT_TRUE(wine->reg(remove)); }
    } restore{QStringList{QStringLiteral("delete"), accessibility} + value +
              QStringList{QStringLiteral("/f")}};
    ASSERT_TRUE(wine->reg(QStringList{QStringLiteral("add"), accessibility} + value +
                          QStringList{QStringLiteral("/t"), QStringLiteral("REG_DWORD"), QStringLiteral("/d"),
                                      QStringLiteral("150"), QStringLiteral("/f")}));
    const QImage larger = guide("windows-setup-text-150");
    ASSERT_FALSE(plain.isNull() || larger.isNull());
    EXPECT_EQ(larger.size(), plain.size());
    EXPECT_NEAR(double(panelWidth(larger)) / panelWidth(plain), 1.5, 0.03)
        << panelWidth(larger) << " against " << panelWidth(plain);
}
} // namespace
