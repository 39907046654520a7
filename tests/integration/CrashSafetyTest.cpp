/*
 * Starts the real app on a prepared data folder, kills it at random moments and checks that its
 * files are still private and complete. The first run is left to save a snapshot, which measures
 * how long a start takes; twelve more are then killed somewhere within one and a half times that
 * span. The runs share one folder, so a run begins with whatever the killed one before it left.
 */
#include "crypto/Protection.h"
#include "integration/SandboxFixture.h"
#include "sandbox/OAuthService.h"
#include "store/CredentialFiles.h"
#include "store/Settings.h"
#include "store/SnapshotJson.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <random>

namespace {
// The app itself, started on a data folder that the sandbox signs in, as a user would start it.
struct AppRun {
    QProcess process;

    AppRun(const QString& root) {
        // The XDG folders point into the temporary root, so the app under test doesn't touch the
        // user's own data.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", root + "/data");
        env.insert("XDG_CACHE_HOME", root + "/cache");
        env.insert("XDG_RUNTIME_DIR", root + "/run");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(APP_BINARY, {});
        EXPECT_TRUE(process.waitForStarted(5000));
    }
    // On Unix this is SIGKILL, which the app can't catch to finish its writes. Waiting for the end
    // makes sure that the app isn't still writing while the files are checked.
    void kill() {
        process.kill();
        process.waitForFinished(5000);
    }
};

// Every file in the folder is private, and each one the app keeps reads back whole.
void expectIntact(const QString& dir, CredentialFiles& credentials, int round) {
    // Hidden files are listed too, so a leftover with a dot name must be private as well.
    for (const QFileInfo& file : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                            QFileDevice::WriteOther;
        EXPECT_FALSE(file.permissions() & others) << file.fileName().toStdString() << " in round " << round;
    }
    LocalFiles files(dir);
    // A file that isn't there passes, while the two credential files below must exist.
    if (auto text = files.tryReadNow("snapshot.json")) {
        EXPECT_TRUE(SnapshotJson::read(*text)) << "torn snapshot in round " << round;
    }
    if (auto text = files.tryReadNow("settings.json")) {
        EXPECT_TRUE(Settings::parse(*text)) << "torn settings in round " << round;
    }
    for (const char* name : {"client.json", "token.json"}) {
        std::optional<std::string> text;
        EXPECT_NO_THROW(text = credentials.read(name)) << name << " in round " << round;
        EXPECT_TRUE(text && text->starts_with("{") && text->ends_with("}")) << name << " in round " << round;
    }
}
} // namespace

TEST(CrashSafety, KillingTheAppDuringARefreshLeavesNoTornOrOpenFile) {
    SandboxFixture f;
    QTemporaryDir root;
    const QString dir = root.path() + "/data/Tallymere/Tallymere";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(QDir().mkpath(root.path() + "/run"));
    // The XDG rules ask for a runtime folder that its owner alone can use.
    QFile::setPermissions(root.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    LocalFiles files(dir);
    files.writeNow("endpoints.json", f.sandbox.endpointsJson());
    files.writeNow("client.json", R"({"id":")" + sandbox::OAuthService::clientId() + R"(","secret":")" +
                                      sandbox::OAuthService::clientSecret() + R"("})");
    files.writeNow("token.json", R"({"refresh":")" + f.sandbox.oauth().issueRefreshToken() + R"("})");
    files.writeNow("settings.json", R"({"buckets":["pubsite_prod_111","pubsite_prod_222"]})");
    CredentialFiles credentials(files, platformProtection());

    // How long a start takes to its first saved snapshot; the kills fall anywhere in and around it.
    QElapsedTimer clock;
    clock.start();
    {
        AppRun app(root.path());
        while (!files.exists("snapshot.json") && clock.elapsed() < 30000)
            QThread::msleep(10);
        ASSERT_TRUE(files.exists("snapshot.json")) << "the first refresh did not finish";
        QThread::msleep(200);
        app.kill();
    }
    const qint64 span = clock.elapsed();
    expectIntact(dir, credentials, 0);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // With a span of 2000 ms the kills fall between 0 and 3000 ms, so about a third come later
    // than the whole first run took.
    std::uniform_int_distribution<qint64> moment(0, span + span / 2);
    for (int round = 1; round <= 12; ++round) {
        const qint64 at = moment(random);
        AppRun app(root.path());
        QThread::msleep(static_cast<unsigned long>(at));
        app.kill();
        // Names the seed and the moment in a failure, so the same sequence of delays can be run
        // again.
        SCOPED_TRACE("seed " + std::to_string(seed) + ", killed after " + std::to_string(at) + " ms");
        expectIntact(dir, credentials, round);
    }
}
