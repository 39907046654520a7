#pragma once

#include <QWidget>

class DashboardController;

// The two-chip language switch: a translation icon, then "Türkçe" and "English".
class LangSwitch : public QWidget {
    Q_OBJECT
public:
    explicit LangSwitch(DashboardController& controller, QWidget* parent = nullptr);
};
