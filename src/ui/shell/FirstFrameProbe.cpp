#include "ui/shell/FirstFrameProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

FirstFrameProbe::FirstFrameProbe(const char* className)
    : QObject(QCoreApplication::instance()), className_(className) {}

void FirstFrameProbe::installIfAsked(const char* className) {
    if (qEnvironmentVariableIsEmpty("TALLYMERE_EXIT_AT_FIRST_FRAME")) return;
    QCoreApplication::instance()->installEventFilter(new FirstFrameProbe(className));
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event) {
    if (!seen_ && event->type() == QEvent::Paint && watched->inherits(className_)) {
        seen_ = true;
        // Queued: the paint in progress is flushed to the window first. Nothing is torn down, so the
        // measure ends with the frame, not with the clean-up.
        QTimer::singleShot(0, [] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        });
    }
    return false;
}
