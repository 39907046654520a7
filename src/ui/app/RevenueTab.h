#pragma once

#include "ui/widgets/ScrollPage.h"

struct AppData;
class Metrics;

// The app's AdMob earnings over the period: the match note, four headline figures and the daily chart.
class RevenueTab : public ScrollPage {
    Q_OBJECT
public:
    RevenueTab(const AppData& app, const Metrics& m, QWidget* parent = nullptr);

    // Whether an AdMob app of the snapshot belongs to this app.
    static bool linked(const AppData& app, const Metrics& m);
};
