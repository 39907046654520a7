#include "ui/app/CountryList.h"

#include "present/format.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/EmptyNote.h"
#include "ui/widgets/ShareBar.h"
#include "ui/widgets/TextLabel.h"

#include <QGridLayout>
#include <algorithm>

CountryList::CountryList(const SharedList<CountryInstalls>& countries, QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    if (countries.isEmpty()) {
        grid->addWidget(new EmptyNote(tr2("Ülke raporu yok.", "No country report."), this), 0, 0);
        return;
    }
    const double top = double(std::max<std::int64_t>(countries[0].installs, 1));
    const std::size_t n = std::min(countries.size(), kShown);
    for (std::size_t i = 0; i < n; ++i) {
        const CountryInstalls& c = countries[i];
        const int row = static_cast<int>(i);
        auto* name = textLabel(qs(c.country), 13, Theme::text, QFont::Normal, this);
        name->setFixedWidth(60);
        grid->addWidget(name, row, 0);
        auto* bar = new ShareBar(double(c.installs) / top, Theme::blue, 8, this);
        bar->setObjectName(QStringLiteral("countryBar"));
        grid->addWidget(bar, row, 1);
        auto* value = textLabel(fmtInt(c.installs), 13, Theme::text, QFont::Normal, this);
        value->setFixedWidth(90);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 2);
        name->setAccessibleName(qs(c.country) + QStringLiteral(": ") + value->text());
    }
    grid->setColumnStretch(1, 1);
}
