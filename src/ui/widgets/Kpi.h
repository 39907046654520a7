#pragma once

#include "ui/widgets/Panel.h"

#include <QColor>
#include <optional>

class QLabel;

// A headline figure with its change against the previous period, or a hint, underneath. It takes the
// keyboard, so its figure can be copied as shown.
class Kpi : public Panel {
    Q_OBJECT
public:
    Kpi(const QString& label, const QString& value, std::optional<double> change, const QColor& valueColor,
        const QString& hint = {}, QWidget* parent = nullptr);

    // The line under the value and its colour.
    static std::pair<QString, QColor> subLine(std::optional<double> change, const QString& hint);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString value_;
};
