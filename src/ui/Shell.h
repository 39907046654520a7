#pragma once

#include <QWidget>

class DashboardCubit;
class QLabel;

// The frame of the signed-in dashboard.
class Shell : public QWidget {
    Q_OBJECT
public:
    explicit Shell(DashboardCubit& cubit, QWidget* parent = nullptr);

private:
    void render();
    DashboardCubit& cubit_;
    QLabel* summary_;
};
