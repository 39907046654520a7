// The start-up benchmark's baseline: a module loaded by a copy of the host, as the app's module is, linked
// against the same shared libraries, showing a window of Tallymere's size with one line of text in the app's
// font, painted once.
#include "ui/shell/FirstFrameProbe.h"

#include <QApplication>
#include <QLabel>

extern "C" __attribute__((visibility("default"))) int tallymere_main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstFrameProbe::installIfAsked("QLabel");
    QLabel window(QStringLiteral("Tallymere"));
    QFont font = QApplication::font();
    font.setPixelSize(14);
    window.setFont(font);
    window.resize(1280, 820);
    window.show();
    return QApplication::exec();
}
