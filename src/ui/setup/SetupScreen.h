#pragma once

#include <QWidget>

class DashboardController;
class QLabel;

// The set-up wizard: guides a new user to a working Google sign-in.
class SetupScreen : public QWidget {
    Q_OBJECT
public:
    explicit SetupScreen(DashboardController& controller, QWidget* parent = nullptr);

private:
    void showState();
    DashboardController& controller_;
    QLabel* step_;
    QLabel* message_;
};
