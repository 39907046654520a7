#pragma once

#include "core/OpenRequest.h"

#include <QObject>
#include <optional>

class DashboardController;
class QMainWindow;

// Brings the window forward and shows what a click on a notification or a later start asked for: at once
// when the dashboard shows figures, else as soon as it does.
class RequestOpener : public QObject {
    Q_OBJECT
public:
    // Lives as long as `window`, whose central widget is the root of the phases.
    RequestOpener(QMainWindow& window, DashboardController& controller);

    // Shows, unminimises, raises and activates the window.
    void raise();
    // Opens the app, its reviews or the overview; an app the figures do not hold any more gives the overview.
    // Before the dashboard has figures the request waits for them, until a newer one replaces it.
    void open(const OpenRequest& request);

private:
    // Whether the dashboard was there to show it.
    bool show(const OpenRequest& request);

    QMainWindow& window_;
    DashboardController& controller_;
    std::optional<OpenRequest> waiting_;
};
