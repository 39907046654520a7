#pragma once

#include <QWidget>

class DashboardCubit;
class QLabel;

// The set-up wizard: guides a new user to a working Google sign-in.
class SetupScreen : public QWidget {
    Q_OBJECT
public:
    explicit SetupScreen(DashboardCubit& cubit, QWidget* parent = nullptr);

private:
    void render();
    DashboardCubit& cubit_;
    QLabel* step_;
    QLabel* message_;
};
