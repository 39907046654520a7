#pragma once

#include "support/ScopedLang.h"
#include "ui/SandboxDashboard.h"
#include "ui/shell/Root.h"
#include "ui/shell/Shell.h"
#include "ui/shell/TallymereApp.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// The dashboard against the sandbox, saved as pictures to look at; each test also checks what it pictures.

inline void save(const QPixmap& picture, const QString& name) {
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

// The window dimmed with a dialog in its middle, as the dialog shows over it.
inline QPixmap withDialog(QWidget& window, QWidget& dialog) {
    QApplication::processEvents();
    QPixmap picture = window.grab();
    QPainter p(&picture);
    p.fillRect(picture.rect(), QColor(0, 0, 0, 140));
    const QPixmap box = dialog.grab();
    p.drawPixmap((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 2, box);
    return picture;
}

struct Shown {
    const ScopedLang restore{L10n::lang()}; // the dashboard takes the language of its settings
    SandboxDashboard dashboard;
    TallymereApp window;
    // `prepare` may make the sandbox misbehave or connect the App Store before the first refresh.
    Shown(const std::string& settings, int apps = 12, std::optional<UpdateInfo> update = std::nullopt,
          const std::function<void(SandboxDashboard&)>& prepare = {})
        : dashboard(apps, settings, std::move(update)), window(*dashboard.controller) {
        if (prepare) prepare(dashboard);
        window.resize(1440, 900);
        window.show();
        dashboard.start();
        settleImages();
    }
    Shell& shell() {
        return *qobject_cast<Shell*>(qobject_cast<Root*>(window.centralWidget())->currentWidget());
    }
};
