#include "ui/shell/TallymereApp.h"

#include "state/DashboardController.h"
#include "ui/shell/QtTranslations.h"
#include "ui/shell/Root.h"
#include "ui/theme/Theme.h"

#include <QApplication>

TallymereApp::TallymereApp(DashboardController& controller, QWidget* parent)
    : QMainWindow(parent), controller_(controller) {
    Theme::apply(*static_cast<QApplication*>(QApplication::instance()));
    setWindowTitle(QStringLiteral("Tallymere"));
    resize(1280, 820);
    setMinimumSize(960, 600);
    rebuild();
    connect(&controller_, &DashboardController::stateChanged, this, [this] {
        if (controller_.state().settings.language != language_) rebuild();
    });
}

TallymereApp::~TallymereApp() {
    // The screens go before the review views they use.
    delete takeCentralWidget();
}

void TallymereApp::rebuild() {
    language_ = controller_.state().settings.language;
    useQtTranslations(L10n::lang());
    setCentralWidget(new Root(controller_, this, &reviewViews_)); // deletes the previous tree
}
