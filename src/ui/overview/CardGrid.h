#pragma once

#include "present/Metrics.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AppCard;

// The cards view: as many columns as the width allows, cards kept across redraws.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinCard = 290;
    static constexpr int kGap = 14;
    static constexpr int kMaxColumns = 6;

    explicit CardGrid(QWidget* parent = nullptr);
    void setApps(const std::vector<const AppData*>& apps, std::shared_ptr<const Metrics> metrics);

    static int columns(int width);
    static double cardWidth(int width);

signals:
    void open(const std::string& packageName);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    std::map<std::string, AppCard*> byPackage_;
    std::vector<AppCard*> order_;
};
