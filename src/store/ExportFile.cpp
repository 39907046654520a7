#include "store/ExportFile.h"

#include "core/l10n.h"
#include "store/LocalFiles.h"

#include <QSaveFile>

void writeExportFile(const QString& path, std::string_view text) {
    QSaveFile file(path);
    // A folder the user may change files in but not create them in still takes the export.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        throw FileError(L10n::t("Dosya kaydedilemedi: ", "Couldn't save the file: ") + path.toStdString() +
                        " (" + file.errorString().toStdString() + ")");
}
