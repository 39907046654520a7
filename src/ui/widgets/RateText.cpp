#include "ui/widgets/RateText.h"

#include "present/format.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

RateText::RateText(std::optional<double> rate, double threshold, int pixelSize, QWidget* parent)
    : QLabel(fmtPct(rate, 2), parent) {
    setFont(Theme::font(pixelSize, QFont::DemiBold));
    setLabelColor(this, color(rate, threshold));
}

QColor RateText::color(std::optional<double> rate, double threshold) {
    if (!rate) return Theme::grey;
    if (*rate >= threshold) return Theme::red;
    if (*rate >= 0.7 * threshold) return Theme::amber;
    return Theme::green;
}
