#pragma once

#include <QFileDialog>

// A window-modal file dialog that the app does not wait in: it deletes itself on closing, and tests find it
// by its object name. The caller connects to what it needs (fileSelected, finished) and opens it.
QFileDialog* fileDialog(QWidget* window, const QString& title, const QString& objectName,
                        QFileDialog::AcceptMode mode);
