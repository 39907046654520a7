#pragma once

#include <QModelIndex>
#include <functional>

class QAbstractItemView;

// Calls `chosen` once for a row clicked, or for the current row on Enter or Return. Item views also
// announce activation, on a single click on some desktops and a double click on others; following both
// signals would act twice on one click, so activation is left aside.
void onRowChosen(QAbstractItemView* view, std::function<void(const QModelIndex&)> chosen);
