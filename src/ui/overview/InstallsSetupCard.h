#pragma once

#include <QWidget>

class DashboardCubit;

// Asks for the install reports bucket while none is saved.
class InstallsSetupCard : public QWidget {
    Q_OBJECT
public:
    explicit InstallsSetupCard(DashboardCubit& cubit, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
