#include "ui/widgets/Kpi.h"

#include "present/format.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/Shortcuts.h"
#include "ui/widgets/TextLabel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {
QWidget* column(const QString& label, const QString& value, std::optional<double> change,
                const QColor& valueColor, const QString& hint) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new FittedLabel(label, 13, 13, Theme::grey));
    auto* figure = new FittedLabel(value, 26, 16, valueColor, QFont::Bold);
    figure->setObjectName(QStringLiteral("value"));
    layout->addWidget(figure);
    const auto [text, color] = Kpi::subLine(change, hint);
    auto* line = textLabel(text, 12, color);
    line->setObjectName(QStringLiteral("subLine"));
    layout->addWidget(line);
    return box;
}
} // namespace

Kpi::Kpi(const QString& label, const QString& value, std::optional<double> change, const QColor& valueColor,
         const QString& hint, QWidget* parent)
    : Panel(column(label, value, change, valueColor, hint), {}, nullptr, {16, 16, 16, 16}, parent),
      value_(value) {
    setAccessibleName(label + QStringLiteral(": ") + value);
    setFocusPolicy(Qt::StrongFocus);
    auto* copy = new QAction(tr2("Rakamı kopyala", "Copy figure"), this);
    copy->setObjectName(QStringLiteral("copyFigure"));
    copy->setShortcuts(Shortcuts::keys(Shortcut::copyFigure));
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(value_); });
    addAction(copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Kpi::paintEvent(QPaintEvent* e) {
    Panel::paintEvent(e);
    if (!hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::alpha(Theme::blue, 0.7), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
}

std::pair<QString, QColor> Kpi::subLine(std::optional<double> change, const QString& hint) {
    if (change && std::isfinite(*change)) {
        const bool up = *change >= 0;
        return {QString::fromUtf8(up ? "▲ " : "▼ ") + fmtPct(std::abs(*change), 1) + u' ' +
                    tr2("önceki döneme göre", "vs previous period"),
                up ? Theme::green : Theme::red};
    }
    return {hint.isEmpty() ? QStringLiteral(" ") : hint, Theme::grey};
}
