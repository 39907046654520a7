#include "ui/settings/LangSwitch.h"

#include "core/l10n.h"
#include "state/DashboardController.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

LangSwitch::LangSwitch(DashboardController& controller, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icon::translate, 18, Theme::grey));
    row->addWidget(icon);
    struct Choice {
        const char* code;
        AppLang lang;
        QString label;
    };
    for (const Choice& c : {Choice{"tr", AppLang::tr, QStringLiteral("Türkçe")},
                            Choice{"en", AppLang::en, QStringLiteral("English")}}) {
        QPushButton* b = chip(c.label, this);
        b->setObjectName(QStringLiteral("lang-%1").arg(QLatin1String(c.code)));
        b->setCheckable(true);
        b->setChecked(L10n::lang() == c.lang);
        // Also when already selected: that turns the "system" setting into an explicit one.
        connect(b, &QPushButton::clicked, this, [&controller, b, code = std::string(c.code), lang = c.lang] {
            b->setChecked(L10n::lang() == lang);
            // The window is rebuilt in the new language, this switch with it; a failure becomes the state's
            // message, which the set-up screen shows.
            controller.runInBackground(controller.setLanguage(code));
        });
        row->addWidget(b);
    }
    row->addStretch();
}
