#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <stdexcept>

// The open file dialog of that name in the window: the app opens its dialogs without waiting in them.
inline QFileDialog* fileDialog(const QWidget& window, const char* name) {
    QApplication::processEvents();
    auto* dialog = window.findChild<QFileDialog*>(QString::fromLatin1(name));
    if (!dialog || !dialog->isVisible()) throw std::logic_error(std::string("no open dialog named ") + name);
    return dialog;
}

// Goes to the folder in the dialog, types the name over the suggested one and confirms, as the user would;
// the dialog leaves the field of a shown dialog to the user.
inline void choose(QFileDialog* dialog, const QString& folder, const QString& typed) {
    dialog->setDirectory(folder);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) throw std::logic_error("the dialog has no file name field");
    name->setText(typed);
    QMetaObject::invokeMethod(dialog, "accept");
}

inline void choose(QFileDialog* dialog, const QString& path) {
    const QFileInfo file(path);
    choose(dialog, file.absolutePath(), file.fileName());
}
