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
// widget, frameless, as the view the host re-parents. None when the application does not start.
std::unique_ptr<EmbeddedEngine> startQtEngine(const std::vector<std::string>& arguments, StartApp start);
