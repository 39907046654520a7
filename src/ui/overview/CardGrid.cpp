/*
 * Lays out app cards in columns and matches them to packages, so that a new list reuses the cards
 * it can. setApps makes a limited number of missing cards and leaves null in order_ for the
 * others; the next paint schedules makeTheRest, which fills those gaps. apps_ and order_ run in
 * parallel, and place turns an index into a position.
 */
#include "ui/overview/CardGrid.h"

#include "ui/overview/AppCard.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

CardGrid::CardGrid(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int CardGrid::columns(int width) {
    return std::clamp(width / kMinCard, 1, kMaxColumns);
}

double CardGrid::cardWidth(int width) {
    const int n = columns(width);
    return (width - (n - 1) * double(kGap)) / n;
}

// A window of 1200 by 800 gives 4 * (800 / 264 + 1) = 16; the added line covers one that is only
// partly visible.
int CardGrid::windowful(QSize size) {
    return columns(size.width()) * (size.height() / (AppCard::kHeight + kGap) + 1);
}

void CardGrid::setApps(const std::vector<const AppData*>& apps, std::shared_ptr<const Metrics> metrics) {
    std::map<std::string, AppCard*> kept;
    apps_ = apps;
    metrics_ = std::move(metrics);
    order_.clear();
    int made = 0;
    const int first = windowful(window()->size());
    for (const AppData* app : apps) {
        auto found = byPackage_.find(app->app.packageName);
        AppCard* card = nullptr;
        if (found != byPackage_.end()) {
            card = found->second;
            byPackage_.erase(found);
            card->setData(*app, metrics_);
        } else if (made < first) {
            card = makeCard(*app);
            ++made;
        }
        if (card) kept.emplace(app->app.packageName, card);
        order_.push_back(card);
    }
    // Reused cards were taken out above, so what remains belongs to apps no longer listed.
    for (auto& [id, card] : byPackage_)
        delete card;
    byPackage_ = std::move(kept);
    place();
}

AppCard* CardGrid::makeCard(const AppData& app) {
    auto* card = new AppCard(app, metrics_, this);
    card->setObjectName(QStringLiteral("appCard"));
    const std::string id = app.app.packageName;
    connect(card, &AppCard::clicked, this, [this, id] { emit open(id); });
    connect(card, &AppCard::menuRequested, this,
            [this, id](const QPoint& at) { emit menuRequested(id, at); });
    return card;
}

void CardGrid::paintEvent(QPaintEvent*) {
    // restAsked_ keeps several paints before the timer fires down to one request.
    if (restAsked_ || std::find(order_.begin(), order_.end(), nullptr) == order_.end()) return;
    // After this frame, not within it.
    restAsked_ = true;
    QTimer::singleShot(0, this, &CardGrid::makeTheRest);
}

void CardGrid::makeTheRest() {
    restAsked_ = false;
    for (std::size_t i = 0; i < order_.size(); ++i)
        if (!order_[i]) byPackage_.emplace(apps_[i]->app.packageName, order_[i] = makeCard(*apps_[i]));
    place();
}

void CardGrid::resizeEvent(QResizeEvent*) {
    place();
}

void CardGrid::place() {
    const int n = columns(width());
    const double w = cardWidth(width());
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (!order_[i]) continue;
        const int column = static_cast<int>(i) % n, line = static_cast<int>(i) / n;
        // Both edges are rounded, not the width, so the gaps stay at 14: at width 1200 the cards
        // are 289.5 wide, the first two span 0 to 290 and 304 to 593, and the last ends at 1200.
        const int left = static_cast<int>(std::lround(column * (w + kGap)));
        const int right = static_cast<int>(std::lround(column * (w + kGap) + w));
        order_[i]->setRestGeometry(
            QRect(left, line * (AppCard::kHeight + kGap), right - left, AppCard::kHeight));
        order_[i]->show();
    }
    // Rounds up to whole lines: 9 cards in 4 columns take 3 lines, 3 * 250 + 2 * 14 = 778 high.
    const int lines = (static_cast<int>(order_.size()) + n - 1) / n;
    setFixedHeight(lines == 0 ? 0 : lines * AppCard::kHeight + (lines - 1) * kGap);
}
