#pragma once

#include "embed/EmbeddedEngine.h"

#include <QWidget>

// The application while it runs inside the engine: its top-level widget, torn down with the engine.
class EmbeddedApp {
public:
    virtual ~EmbeddedApp() = default;
    virtual QWidget& window() = 0;
};

// Starts the application; none when it cannot run.
using StartApp = std::function<std::unique_ptr<EmbeddedApp>()>;

// The engine over Qt: a QApplication whose events the host's message loop dispatches, and the application's
// widget, frameless, as the view the host re-parents. None when the application does not start. The host's
// arguments are the application's to read: Qt is given none, as a tallymere: link that a web page opened may
// be among them, and Qt's options load plug-ins and style sheets from where they say.
std::unique_ptr<EmbeddedEngine> startQtEngine(StartApp start);

// Brings forward the host's window that holds the application's widget, restored when it was minimised: the
// widget is a child window, which Windows does not raise on its own.
void raiseHostWindow(QWidget& widget);
