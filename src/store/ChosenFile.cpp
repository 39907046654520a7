#include "store/ChosenFile.h"

#include "core/l10n.h"
#include "store/LocalFiles.h"

#include <QFile>
#include <QFileInfo>

std::string readChosenFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    const std::string name = QFileInfo(path).fileName().toStdString();
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw FileError(L10n::t("Dosya okunamadı: ", "Couldn't read the file: ") + name);
    // Read one byte more than allowed, so a larger file is told apart without reading all of it.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        throw FileError(L10n::t("Dosya çok büyük: ", "The file is too large: ") + name);
    return bytes.toStdString();
}
