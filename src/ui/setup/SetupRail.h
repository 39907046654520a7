#pragma once

#include <QWidget>
#include <vector>

class DashboardController;
class QAbstractButton;

// The wizard's side rail: the logo, the six steps with their badges, the progress and the language switch.
class SetupRail : public QWidget {
    Q_OBJECT
public:
    SetupRail(DashboardController& controller, QWidget* parent = nullptr);

    // `page` is the page shown (0 to 5); only entries 0 to 4 can be chosen, and only while `clickable`.
    void showPage(int page, bool clickable);

signals:
    void pageChosen(int page);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<QAbstractButton*> entries_;
    QWidget* progress_;
};
