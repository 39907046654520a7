/*
 * Builds one row of star filter chips, reports clicks through a callback and marks the chip of the
 * current choice when told to.
 */
#include "ui/reviews/StarChips.h"

#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/FilterChip.h"

#include <QLayout>

StarChips::StarChips(QLayout& row, QWidget* parent, const QString& objectName,
                     std::function<void(std::optional<int>)> chosen) {
    auto add = [&](FilterChip* chip, std::optional<int> stars) {
        chip->setObjectName(objectName);
        // `chosen` is captured by value because a click comes long after the constructor's
        // argument is gone.
        QObject::connect(chip, &FilterChip::clicked, parent, [chosen, stars] { chosen(stars); });
        row.addWidget(chip);
        chips_.push_back(chip);
    };
    add(new FilterChip(tr2("Tümü", "All"), std::nullopt, Theme::text, false, parent), std::nullopt);
    for (int stars = 5; stars >= 1; --stars)
        add(new FilterChip(QStringLiteral("%1 ★").arg(stars), std::nullopt, Theme::amber, false, parent),
            stars);
}

void StarChips::show(std::optional<int> stars) {
    chips_[0]->setChecked(!stars);
    // 5 stars sits at index 1 and 1 star at index 5; with no stars given, none of these match.
    for (int s = 5; s >= 1; --s)
        chips_[static_cast<std::size_t>(6 - s)]->setChecked(stars == s);
}
