#include "platform/PlatformServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryFile>

namespace {
QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_messages << message;
}

// A failing registration is printed with its service's name; every other service is still registered.
TEST(PlatformServices, AFailureNamesItsServiceAndTheOthersStillRegister) {
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    struct Case {
        const char* failing;
        std::string version;
        QByteArray dataHome;
    };
    const Case cases[] = {
        // A file where the data folder's parent should be: the folder cannot be made.
        {"application support directory", "1.1.0", notAFolder.fileName().toUtf8()},
        {"package information", "", qgetenv("XDG_DATA_HOME")},
    };
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        qputenv("XDG_DATA_HOME", c.dataHome.isEmpty() ? QByteArray(QDir::tempPath().toUtf8()) : c.dataHome);
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        const PlatformServices services = registerPlatformServices(platformRegistrations(c.version));
        qInstallMessageHandler(previous);

        ASSERT_EQ(g_messages.size(), 1) << qPrintable(g_messages.join(u'\n'));
        EXPECT_TRUE(
            g_messages[0].startsWith(QStringLiteral("Could not register the %1 service: ").arg(c.failing)));
        EXPECT_TRUE(services.openFile && services.saveFile);
        EXPECT_TRUE(services.notifier);
        EXPECT_TRUE(services.openUrl);
        EXPECT_EQ(services.version, c.version);
        EXPECT_EQ(services.files.has_value(), std::string(c.failing) != "application support directory");
    }
    qputenv("XDG_DATA_HOME", dataHome);
}
} // namespace
