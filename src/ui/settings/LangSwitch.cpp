#include "ui/settings/LangSwitch.h"

#include "core/l10n.h"
#include "state/DashboardController.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

LangSwitch::LangSwitch(DashboardController& controller, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("langSwitch"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icon::translate, 18, Theme::grey));
    row->addWidget(icon);
    const struct {
        const char* code;
        QString label;
        bool selected;
    } chips[] = {{"tr", QStringLiteral("Türkçe"), L10n::isTr()},
                 {"en", QStringLiteral("English"), !L10n::isTr()}};
    for (const auto& chip : chips) {
        auto* b = new QPushButton(chip.label, this);
        b->setObjectName(QStringLiteral("lang_") + QLatin1String(chip.code));
        b->setProperty("kind", "chip");
        b->setCheckable(true);
        b->setChecked(chip.selected);
        b->setCursor(Qt::PointingHandCursor);
        b->setAccessibleName(chip.label);
        // Also when already selected: that turns a "system" setting into the explicit code.
        connect(b, &QPushButton::clicked, this, [&controller, code = std::string(chip.code), b, chip] {
            b->setChecked(chip.selected);
            controller.runInBackground(controller.setLanguage(code));
        });
        row->addWidget(b);
    }
    row->addStretch();
}
