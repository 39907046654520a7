#pragma once

#include <QLabel>
#include <optional>

// A rate as a percentage, coloured against its threshold.
class RateText : public QLabel {
    Q_OBJECT
public:
    RateText(std::optional<double> rate, double threshold, int pixelSize = 13, QWidget* parent = nullptr);

    // Grey without a rate, red at the threshold, amber from 70 % of it, green below.
    static QColor color(std::optional<double> rate, double threshold);
};
