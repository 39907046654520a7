#include "ui/shell/TallymereApp.h"

#include "state/DashboardCubit.h"
#include "ui/shell/Root.h"
#include "ui/theme/Theme.h"

#include <QApplication>

TallymereApp::TallymereApp(DashboardCubit& cubit, QWidget* parent) : QMainWindow(parent), cubit_(cubit) {
    Theme::apply(*static_cast<QApplication*>(QApplication::instance()));
    setWindowTitle(QStringLiteral("Tallymere"));
    resize(1280, 820);
    setMinimumSize(960, 600);
    rebuild();
    connect(&cubit_, &DashboardCubit::changed, this, [this] {
        if (cubit_.state().settings.language != language_) rebuild();
    });
}

void TallymereApp::rebuild() {
    language_ = cubit_.state().settings.language;
    root_ = new Root(cubit_, this);
    setCentralWidget(root_); // deletes the previous tree
}
