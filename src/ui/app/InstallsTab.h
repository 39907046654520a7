#pragma once

#include "ui/widgets/ScrollPage.h"

struct AppData;
class Metrics;

// The app's installs over the period, its active devices and its countries; a note when there are none.
class InstallsTab : public ScrollPage {
    Q_OBJECT
public:
    InstallsTab(const AppData& app, const Metrics& m, QWidget* parent = nullptr);
};
