#pragma once

#include <QMainWindow>
#include <string>

class DashboardController;

// The application window; everything below it is built again when the language setting changes.
class TallymereApp : public QMainWindow {
    Q_OBJECT
public:
    explicit TallymereApp(DashboardController& controller, QWidget* parent = nullptr);

private:
    void rebuild();
    DashboardController& controller_;
    std::string language_;
};
