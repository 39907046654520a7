#pragma once

#include <QHBoxLayout>
#include <initializer_list>

class Kpi;

// Headline figures side by side in equal widths, whatever their texts.
QHBoxLayout* kpiRow(std::initializer_list<Kpi*> kpis);
