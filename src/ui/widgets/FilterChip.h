#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

// A filter of a list: its label and, when given, a count; tinted in its colour while selected.
class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    // `dot`: status chips show a small dot in their colour; "All" does not.
    FilterChip(const QString& label, std::optional<int> count, const QColor& color, bool dot,
               QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    QString count_;
    QColor color_;
    bool dot_;
};
