// The start-up benchmark's baseline: an empty Qt window the size of Tallymere's, painted once.
#include "ui/shell/FirstFrameProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstFrameProbe::installIfAsked("QWidget");
    QWidget window;
    window.resize(1280, 820);
    window.show();
    return QApplication::exec();
}
