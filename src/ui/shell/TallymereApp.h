#pragma once

#include "ui/reviews/ReviewViews.h"

#include <QMainWindow>
#include <string>

class DashboardController;

// The application window; everything below it is built again when the language setting changes.
class TallymereApp : public QMainWindow {
    Q_OBJECT
public:
    explicit TallymereApp(DashboardController& controller, QWidget* parent = nullptr);
    ~TallymereApp() override;

private:
    void rebuild();
    DashboardController& controller_;
    std::string language_;
    // The review lists' filters and queries last while the app runs, across language switches and sign-ins.
    ReviewViews reviewViews_;
};
