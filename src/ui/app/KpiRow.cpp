#include "ui/app/KpiRow.h"

#include "ui/widgets/Kpi.h"

QHBoxLayout* kpiRow(std::initializer_list<Kpi*> kpis) {
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    for (Kpi* k : kpis) {
        k->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(k, 1);
    }
    return row;
}
