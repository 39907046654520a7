#pragma once

#include <QWidget>

class DashboardController;

// The two-chip language switch: Turkish or English, the one in force selected.
class LangSwitch : public QWidget {
    Q_OBJECT
public:
    explicit LangSwitch(DashboardController& controller, QWidget* parent = nullptr);
};
