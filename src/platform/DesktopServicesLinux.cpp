/*
 * Fills the file-dialog and URL slots of PlatformServices with Qt's own functions.
 */
#include "platform/DesktopServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>

// The active window is looked up at each call, so the dialog belongs to the window in use at that
// moment. Cancelling gives an empty string, as PlatformServices expects.
PlatformRegistration fileDialogsRegistration() {
    return {"file dialogs", [](PlatformServices& s) {
                s.openFile = [](const QString& title, const QString& pattern) {
                    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, {}, pattern);
                };
                s.saveFile = [](const QString& title, const QString& suggestedName) {
                    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedName);
                };
            }};
}

PlatformRegistration urlOpenerRegistration() {
    return {"URL opening",
            [](PlatformServices& s) { s.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); }; }};
}
