#include "ui/shell/TallymereApp.h"

#include "state/DashboardController.h"
#include "store/WindowMemory.h"
#include "ui/shell/QtTranslations.h"
#include "ui/shell/Root.h"
#include "ui/shell/WindowPlacement.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QEvent>

TallymereApp::TallymereApp(DashboardController& controller, QWidget* parent)
    : TallymereApp(controller, nullptr, {}, parent) {}

TallymereApp::TallymereApp(DashboardController& controller, WindowMemory& memory, DesktopLook desktop,
                           QWidget* parent)
    : TallymereApp(controller, &memory, desktop, parent) {}

TallymereApp::TallymereApp(DashboardController& controller, WindowMemory* memory, DesktopLook desktop,
                           QWidget* parent)
    : QMainWindow(parent), controller_(controller),
      ownMemory_(memory ? nullptr : std::make_unique<WindowMemory>()),
      memory_(memory ? *memory : *ownMemory_), desktop_(desktop) {
    look_ = wantedLook();
    Theme::use(look_);
    Theme::apply(*static_cast<QApplication*>(QApplication::instance()));
    setWindowTitle(QStringLiteral("Tallymere"));
    resize(1280, 820);
    setMinimumSize(960, 600);
    rebuild();
    connect(&controller_, &DashboardController::stateChanged, this, [this] {
        if (controller_.state().settings.language != language_ || wantedLook() != look_) rebuild();
    });
}

TallymereApp::~TallymereApp() {
    // The screens go before the review views they use.
    delete takeCentralWidget();
}

Theme::Look TallymereApp::wantedLook() const {
    const std::string& chosen = controller_.state().settings.appearance;
    const Theme::Scheme scheme = chosen == "dark"    ? Theme::Scheme::dark
                                 : chosen == "light" ? Theme::Scheme::light
                                                     : desktop_.scheme.value_or(Theme::Scheme::dark);
    return {scheme, desktop_.highContrast};
}

void TallymereApp::setSystemAppearance(DesktopLook desktop) {
    desktop_ = desktop;
    if (wantedLook() != look_) rebuild();
}

void TallymereApp::rebuild() {
    if (const Theme::Look look = wantedLook(); look != Theme::look()) {
        Theme::use(look);
        Theme::apply(*static_cast<QApplication*>(QApplication::instance()));
    }
    look_ = Theme::look();
    language_ = controller_.state().settings.language;
    useQtTranslations(L10n::lang());
    setCentralWidget(new Root(controller_, this, &reviewViews_, &memory_)); // deletes the previous tree
}

void TallymereApp::placeAsRemembered() {
    const SavedWindow& saved = memory_.saved();
    const QList<QRect> screens = WindowPlacement::screenAreas();
    if (saved.geometry) {
        const WindowPlacement placed =
            WindowPlacement::fit({*saved.geometry, saved.maximized}, screens, minimumSize());
        resize(placed.normal.size());
        move(placed.normal.topLeft());
    } else if (!screens.isEmpty()) {
        // The first size within the screen, where the window manager puts it: a large text scale leaves less
        // room than the size was chosen for.
        resize(size().boundedTo(screens.front().size()).expandedTo(minimumSize()));
    }
    if (saved.maximized) setWindowState(windowState() | Qt::WindowMaximized);
    placed_ = true;
}

void TallymereApp::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    keepGeometry();
}

void TallymereApp::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    keepGeometry();
}

void TallymereApp::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) keepGeometry();
}

void TallymereApp::keepGeometry() {
    if (!placed_) return;
    const Qt::WindowStates state = windowState();
    // A minimised or full-screen window says nothing about where the user wants it.
    if (state & (Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    if (state & Qt::WindowMaximized) {
        // Maximised, the frame is the screen's: the one to come back to is the last before.
        memory_.keepGeometry(memory_.saved().geometry.value_or(normalGeometry()), true);
        return;
    }
    // The frame's corner, which `move` takes, and the inside's size, which `resize` takes: the frame is
    // kept in place, not the inside, which would creep by the title bar's height from start to start.
    memory_.keepGeometry(QRect(pos(), size()), false);
}
