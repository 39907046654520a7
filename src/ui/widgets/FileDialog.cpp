/*
 * Prepares a dialog and returns it unopened; when opening, it accepts one existing file. The
 * pointer must not be used after closing.
 */
#include "ui/widgets/FileDialog.h"

QFileDialog* fileDialog(QWidget* window, const QString& title, const QString& objectName,
                        QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(window, title);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}
