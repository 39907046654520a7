#include "store/UserFiles.h"

#include "core/l10n.h"

#include <QFile>
#include <QSaveFile>

namespace {
[[noreturn]] void cannotRead(const QString& path, const std::string& reason) {
    throw FileError(L10n::t("Dosya okunamadı: ", "Couldn't read the file: ") + path.toStdString() + " (" +
                    reason + ")");
}
} // namespace

std::string UserFiles::read(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) cannotRead(path, file.errorString().toStdString());
    // One byte more than allowed tells a file that is too large, also one whose size the system does not
    // know in advance; a wrong pick such as a disk image is never pulled into memory whole.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) cannotRead(path, file.errorString().toStdString());
    if (bytes.size() > maxBytes) cannotRead(path, L10n::t("çok büyük", "too large"));
    return bytes.toStdString();
}

void UserFiles::write(const QString& path, std::string_view text) {
    QSaveFile file(path);
    // A folder the user may change files in but not create them in still takes the export.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        throw FileError(L10n::t("Dosya kaydedilemedi: ", "Couldn't save the file: ") + path.toStdString() +
                        " (" + file.errorString().toStdString() + ")");
}
