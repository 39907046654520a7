#pragma once

#include "core/Records.h"

#include <QWidget>

class DashboardController;
class Metrics;
class QMenu;

// The app's release state over its tabs: the pill, what it means, the release of each track, and either the
// hand correction of the state or the link to the public store page.
class StatusStrip : public QWidget {
    Q_OBJECT
public:
    StatusStrip(DashboardController& controller, const AppData& app, const Metrics& m,
                QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* fixStatusButton(const AppData& app, const Metrics& m);
    void fillMenu(QMenu& menu, const std::string& packageName, AppStatus derived,
                  std::optional<AppStatus> mark);

    DashboardController& controller_;
    QColor color_;
};
