#pragma once

#include <QWidget>

class DashboardController;

// Asks for the install reports bucket while none is saved.
class InstallsSetupCard : public QWidget {
    Q_OBJECT
public:
    explicit InstallsSetupCard(DashboardController& controller, QWidget* parent = nullptr);

signals:
    // A failure to tell the user at the foot of the window.
    void messageRaised(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
};
