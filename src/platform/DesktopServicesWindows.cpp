#include "host/AppModule.h"
#include "platform/DesktopServices.h"
#include "platform/NativePlugins.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <array>

namespace {
// The host's file-dialog plug-in; it is provided after the module starts, so it is looked up when used.
const TallymereFileDialogs* fileDialogs() {
    return static_cast<const TallymereFileDialogs*>(nativePlugins::find(TALLYMERE_FILE_DIALOGS_PLUGIN));
}

const TallymereUrlOpener* urlOpener() {
    return static_cast<const TallymereUrlOpener*>(nativePlugins::find(TALLYMERE_URL_OPENER_PLUGIN));
}

// Long enough for any path Windows allows.
using PathBuffer = std::array<char, 32768>;

QString openFile(const QString& title, const QString& pattern) {
    PathBuffer path{};
    const TallymereFileDialogs* dialogs = fileDialogs();
    if (!dialogs ||
        !dialogs->open(title.toUtf8().constData(), pattern.toUtf8().constData(), path.data(), path.size()))
        return {};
    return QString::fromUtf8(path.data());
}

QString saveFile(const QString& title, const QString& suggestedName) {
    PathBuffer path{};
    const TallymereFileDialogs* dialogs = fileDialogs();
    if (!dialogs || !dialogs->save(title.toUtf8().constData(), suggestedName.toUtf8().constData(),
                                   path.data(), path.size()))
        return {};
    return QString::fromUtf8(path.data());
}

// "JSON (*.json)" as the plug-in's pattern, "*.json"; several are separated by semicolons.
QString patternOf(const QString& nameFilter) {
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^)]*)\\)"));
    const QRegularExpressionMatch m = inParentheses.match(nameFilter);
    return (m.hasMatch() ? m.captured(1) : nameFilter).simplified().replace(u' ', u';');
}

// Asks the host's plug-in in place of the QFileDialog, and gives the dialog its answer as if chosen in it.
void answerWithHost(QFileDialog& dialog) {
    const bool opening = dialog.acceptMode() == QFileDialog::AcceptOpen;
    const QString path =
        opening ? openFile(dialog.windowTitle(), patternOf(dialog.selectedNameFilter()))
                : saveFile(dialog.windowTitle(), QFileInfo(dialog.selectedFiles().value(0)).fileName());
    if (path.isEmpty()) {
        dialog.reject();
        return;
    }
    // The system's dialog has asked already.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(QDir::fromNativeSeparators(path));
    // QFileDialog's own accept, which emits the chosen file, is reached through QDialog's public one.
    static_cast<QDialog&>(dialog).accept();
}

// The screens open QFileDialogs and connect to their signals; on Windows the host's plug-in shows the
// system's dialog in their place, while the QFileDialog stays open off screen and blocks the window as
// Qt's native dialogs do.
class HostFileDialogs : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<QFileDialog*>(watched) : nullptr;
        if (!dialog) return false;
        // The Show event comes before the window is put on screen.
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        // From the event loop: the dialog is still being shown here, and the plug-in runs a loop of its own.
        QTimer::singleShot(0, dialog, [dialog, before = QPointer(QApplication::focusWidget())] {
            answerWithHost(*dialog);
            // The window was still blocked when the system's dialog handed the activation back, so Qt kept
            // no focus: the control that opened the dialog takes it again, as after any dialog.
            if (before) {
                before->activateWindow();
                before->setFocus(Qt::OtherFocusReason);
            }
        });
        return false;
    }
};
} // namespace

PlatformRegistration fileDialogsRegistration() {
    return {"file dialogs", [](PlatformServices& s) {
                s.openFile = openFile;
                s.saveFile = saveFile;
                // Qt's own native dialogs would stand beside the host's.
                QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
                qApp->installEventFilter(new HostFileDialogs(qApp));
            }};
}

PlatformRegistration urlOpenerRegistration() {
    return {"URL opening", [](PlatformServices& s) {
                s.openUrl = [](const QUrl& url) {
                    if (const TallymereUrlOpener* opener = urlOpener())
                        opener->open(url.toString(QUrl::FullyEncoded).toUtf8().constData());
                };
            }};
}
