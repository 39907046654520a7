#pragma once

#include "core/Records.h"

#include <QDialog>

// Lists the sources that failed in the last refresh, each with its message in the language on screen.
class ErrorsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ErrorsDialog(const std::vector<SourceFailure>& errors, QWidget* parent = nullptr);
};
