/*
 * Runs a CSV export from the file dialog to the closing message without blocking the caller.
 * Accepting the dialog makes the text and starts the controller's write; `attempt` turns a failure
 * of that write into readable text, so both outcomes reach `finished` as a message.
 */
#include "ui/widgets/CsvSave.h"

#include "state/DashboardController.h"
#include "ui/theme/Text.h"
#include "ui/widgets/Attempt.h"
#include "ui/widgets/FileDialog.h"

#include <QDir>

void saveCsv(QWidget* context, DashboardController& controller, const QString& name,
             std::function<std::string()> text, std::function<void(std::optional<QString>)> finished) {
    auto* dialog = fileDialog(context->window(), tr2("CSV olarak dışa aktar", "Export as CSV"),
                              QStringLiteral("exportDialog"), QFileDialog::AcceptSave);
    dialog->selectFile(name);
    // `context` is the receiver, so the connection ends with it. `controller` is captured by
    // reference and must still exist when the dialog closes.
    QObject::connect(dialog, &QDialog::finished, context,
                     [context, &controller, dialog, text = std::move(text), finished](int result) {
                         const QStringList chosen = dialog->selectedFiles();
                         if (result != QDialog::Accepted || chosen.isEmpty()) {
                             finished(std::nullopt);
                             return;
                         }
                         const QString path = QDir::toNativeSeparators(chosen.front());
                         // `text` is called only here, so a cancelled dialog costs no export and
                         // the file holds the data as of acceptance. The controller gets the path
                         // as Qt gave it; the one with native separators is only for the message.
                         QCoro::connect(attempt(controller.saveExport(chosen.front(), text())), context,
                                        [path, finished](const Attempt<std::monostate>& written) {
                                            finished(written.failed()
                                                         ? qs(written.error)
                                                         : tr2("Kaydedildi: %1", "Saved: %1").arg(path));
                                        });
                     });
    dialog->open();
}
