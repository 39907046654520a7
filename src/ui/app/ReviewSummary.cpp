#include "ui/app/ReviewSummary.h"

#include "present/Metrics.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/ShareBar.h"
#include "ui/widgets/Stars.h"
#include "ui/widgets/TextLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {
QWidget* content(const AppData& app, const Metrics& m) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(32);

    const std::optional<double> avg = m.avgStars(app);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    auto* figure = textLabel(ReviewSummary::average(avg), 40, Theme::text, QFont::Bold, box);
    figure->setObjectName(QStringLiteral("average"));
    left->addWidget(figure);
    auto* filled = new Stars(ReviewSummary::filledStars(avg), 18, box);
    filled->setObjectName(QStringLiteral("averageStars"));
    left->addWidget(filled);
    left->addWidget(
        textLabel(tr2("%1 içindeki yorumlar", "Reviews in the last %1").arg(qs(m.range().label())), 12,
                  Theme::grey, QFont::Normal, box));
    left->addStretch();
    row->addLayout(left);

    const std::array<int, 5> counts = ReviewSummary::counts(app);
    const double total = double(app.reviews.size());
    auto* bars = new QGridLayout;
    bars->setHorizontalSpacing(10);
    bars->setVerticalSpacing(6);
    for (int stars = 5; stars >= 1; --stars) {
        const int line = 5 - stars;
        const int n = counts[static_cast<std::size_t>(stars - 1)];
        bars->addWidget(textLabel(QString::number(stars), 12, Theme::grey, QFont::Normal, box), line, 0);
        auto* bar = new ShareBar(total > 0 ? n / total : 0, Theme::amber, 7, box);
        bar->setObjectName(QStringLiteral("starBar%1").arg(stars));
        bar->setAccessibleName(QStringLiteral("%1 ★: %2").arg(stars).arg(n));
        bars->addWidget(bar, line, 1);
        auto* count = textLabel(QString::number(n), 12, Theme::grey, QFont::Normal, box);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setMinimumWidth(48);
        bars->addWidget(count, line, 2);
    }
    bars->setColumnStretch(1, 1);
    row->addLayout(bars, 1);
    return box;
}
} // namespace

ReviewSummary::ReviewSummary(const AppData& app, const Metrics& m, QWidget* parent)
    : Panel(content(app, m), {}, nullptr, {20, 20, 20, 20}, parent) {
    setAccessibleName(tr2("Ortalama puan %1", "Average rating %1").arg(average(m.avgStars(app))));
}

QString ReviewSummary::average(std::optional<double> avg) {
    return avg ? QString::number(*avg, 'f', 1) : QStringLiteral("—");
}

int ReviewSummary::filledStars(std::optional<double> avg) {
    return avg ? static_cast<int>(std::floor(*avg + 0.5)) : 0;
}

std::array<int, 5> ReviewSummary::counts(const AppData& app) {
    std::array<int, 5> out{};
    for (const Review& r : app.reviews)
        if (r.stars() >= 1 && r.stars() <= 5) ++out[static_cast<std::size_t>(r.stars() - 1)];
    return out;
}
