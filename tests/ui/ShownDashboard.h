#pragma once

#include "support/ScopedLang.h"
#include "ui/SandboxDashboard.h"
#include "ui/shell/Root.h"
#include "ui/shell/Shell.h"
#include "ui/shell/TallymereApp.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// Saves a picture of a screen to look at.
inline void saveScreen(const QPixmap& picture, const QString& name) {
    QDir().mkpath(SCREENS_DIR);
    EXPECT_TRUE(picture.save(QStringLiteral(SCREENS_DIR "/%1.png").arg(name)));
}

inline void settleImages() {
    // Icons come from the sandbox over loopback; give them a moment to arrive.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The whole window signed in to the sandbox, after its first refresh.
struct Shown {
    const ScopedLang restore{L10n::lang()}; // the dashboard takes the language of its settings
    SandboxDashboard dashboard;
    TallymereApp window;
    // `prepare` may make the sandbox misbehave before the first refresh.
    Shown(const std::string& settings, int apps = 12, std::optional<UpdateInfo> update = std::nullopt,
          const std::function<void(Sandbox&)>& prepare = {})
        : dashboard(apps, settings, std::move(update)), window(*dashboard.controller) {
        if (prepare) prepare(dashboard.sandbox);
        window.resize(1440, 900);
        window.show();
        dashboard.start();
        settleImages();
    }
    // The shell of the window as it is now; the window builds a new one when the language changes.
    Shell& shell() {
        return *qobject_cast<Shell*>(qobject_cast<Root*>(window.centralWidget())->currentWidget());
    }
};
