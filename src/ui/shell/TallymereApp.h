#pragma once

#include <QMainWindow>
#include <string>

class DashboardController;
class Root;

// The application window; everything below it is built again when the language setting changes.
class TallymereApp : public QMainWindow {
    Q_OBJECT
public:
    explicit TallymereApp(DashboardController& controller, QWidget* parent = nullptr);
    Root* root() const { return root_; }

private:
    void rebuild();
    DashboardController& controller_;
    Root* root_ = nullptr;
    std::string language_;
};
