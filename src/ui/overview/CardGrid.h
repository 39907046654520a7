#pragma once

#include "present/Metrics.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AppCard;

// The cards view: as many columns as the width allows, cards kept across redraws. Of the cards it has not
// made yet it makes a windowful at once and the rest once it has been painted, so a long list of apps does
// not hold back the first frame.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinCard = 290;
    static constexpr int kGap = 14;
    static constexpr int kMaxColumns = 6;
    // The cards that fill a window of `size`, whatever part of it the grid is given.
    static int windowful(QSize size);

    explicit CardGrid(QWidget* parent = nullptr);
    void setApps(const std::vector<const AppData*>& apps, std::shared_ptr<const Metrics> metrics);

    static int columns(int width);
    static double cardWidth(int width);

signals:
    void open(const std::string& packageName);
    void menuRequested(const std::string& packageName, const QPoint& at);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    AppCard* makeCard(const AppData& app);
    void makeTheRest();
    void place();

    std::map<std::string, AppCard*> byPackage_;
    std::vector<const AppData*> apps_;
    std::shared_ptr<const Metrics> metrics_;
    std::vector<AppCard*> order_; // null where a card is still to be made
    bool restAsked_ = false;
};
