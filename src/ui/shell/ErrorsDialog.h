#pragma once

#include "core/Records.h"

#include <QDialog>

// Lists the sources that failed in the last refresh, each with its message.
class ErrorsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ErrorsDialog(const OrderedMap<std::string>& errors, QWidget* parent = nullptr);
};
