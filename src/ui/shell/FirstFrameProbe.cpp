#include "ui/shell/FirstFrameProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

FirstFrameProbe::FirstFrameProbe(const char* className, std::function<bool()> settled)
    : QObject(QCoreApplication::instance()), className_(className), settled_(std::move(settled)) {}

void FirstFrameProbe::installIfAsked(const char* className, std::function<bool()> settled) {
    const QByteArray asked = qgetenv("TALLYMERE_EXIT_AT_FIRST_FRAME");
    if (asked.isEmpty()) return;
    if (asked != "settled") settled = {};
    QCoreApplication::instance()->installEventFilter(new FirstFrameProbe(className, std::move(settled)));
}

void FirstFrameProbe::exitOnceSettled() {
    if (settled_ && !settled_()) {
        QTimer::singleShot(5, this, &FirstFrameProbe::exitOnceSettled);
        return;
    }
    std::_Exit(0);
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event) {
    if (!seen_ && event->type() == QEvent::Paint && watched->inherits(className_)) {
        seen_ = true;
        // Queued: the paint in progress is flushed to the window first. Nothing is torn down, so the
        // measure ends with the frame, not with the clean-up.
        QTimer::singleShot(0, this, [this] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
            exitOnceSettled();
        });
    }
    return false;
}
