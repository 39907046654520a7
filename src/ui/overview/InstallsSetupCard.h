#pragma once

#include <QWidget>

class DashboardController;

// Asks for the install reports bucket while none is saved.
class InstallsSetupCard : public QWidget {
    Q_OBJECT
public:
    explicit InstallsSetupCard(DashboardController& controller, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
