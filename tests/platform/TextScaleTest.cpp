#include "platform/TextScale.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// GNOME's text scale read through GSettings from a key file of the test's own, and given to Qt only where Qt
// would not take it up from the display.
TEST(TextScale, GnomesLargeTextCountsOnlyWhereQtWouldNotApplyIt) {
    const QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("glib-2.0/settings")));
    QFile keyfile(config.filePath(QStringLiteral("glib-2.0/settings/keyfile")));
    ASSERT_TRUE(keyfile.open(QIODevice::WriteOnly));
    keyfile.write("[org/gnome/desktop/interface]\ntext-scaling-factor=1.25\n");
    keyfile.close();
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    EXPECT_DOUBLE_EQ(gnomeTextScale(), 1.25);

    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    struct Case {
        const char* platform;
        const char* session;
        double factor;
    } cases[] = {
        {"wayland", "", 1.25},
        {"wayland-egl", "x11", 1.25},
        // X11 hands Qt the text scale as the screen's dots per inch.
        {"xcb", "wayland", 1},
        {"offscreen", "", 1},
        // Qt's own choice on an X11 session.
        {"", "x11", 1},
    };
    for (const Case& c : cases) {
        qputenv("QT_QPA_PLATFORM", c.platform);
        qputenv("XDG_SESSION_TYPE", c.session);
        EXPECT_DOUBLE_EQ(desktopTextScale(), c.factor) << c.platform << " " << c.session;
    }
    qputenv("QT_QPA_PLATFORM", platform);
}
