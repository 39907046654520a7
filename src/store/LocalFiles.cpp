#include "store/LocalFiles.h"

#include "store/FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <simdjson.h>

namespace {
[[noreturn]] void fail(const QString& what, const QFile& file) {
    throw FileError(
        QStringLiteral("%1, path = '%2' (%3)").arg(what, file.fileName(), file.errorString()).toStdString());
}
} // namespace

LocalFiles LocalFiles::open() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw FileError("Cannot create the data directory '" + dir.toStdString() + "'");
    // Credentials live here: nobody else may list or enter the folder.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return LocalFiles(dir);
}

LocalFiles::LocalFiles(QString dir) : dir_(std::move(dir)) {}

std::string LocalFiles::readNow(const QString& name) const {
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot open file"), file);
    const qint64 size = file.size();
    std::string text;
    // Spare capacity lets the JSON parser read the text in place instead of copying it.
    text.reserve(static_cast<size_t>(size) + simdjson::SIMDJSON_PADDING);
    text.resize(static_cast<size_t>(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(text.data() + done, size - done);
        if (n < 0) fail(QStringLiteral("Cannot read file"), file);
        if (n == 0) break;
        done += n;
    }
    text.resize(static_cast<size_t>(done));
    return text;
}

std::optional<std::string> LocalFiles::tryReadNow(const QString& name) const {
    if (!exists(name)) return std::nullopt;
    return readNow(name);
}

std::optional<MappedFile> LocalFiles::tryMapNow(const QString& name) const {
    if (!exists(name)) return std::nullopt;
    MappedFile mapped;
    mapped.file_ = std::make_unique<QFile>(path(name));
    QFile& file = *mapped.file_;
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot open file"), file);
    const qint64 size = file.size();
    if (size == 0) return mapped; // nothing to map
    mapped.data_ = file.map(0, size);
    if (!mapped.data_) fail(QStringLiteral("Cannot read file"), file);
    mapped.size_ = static_cast<size_t>(size);
    return mapped;
}

void MappedFile::release(size_t upTo) const {
    if (data_) releaseMappedPages(data_, std::min(upTo, size_));
}

void LocalFiles::writeNow(const QString& name, std::string_view text) const {
    writeNow(name, [text](const std::function<void(std::string_view)>& write) { write(text); });
}

void LocalFiles::writeNow(const QString& name, const Producer& produce, bool durable) const {
    const QString target = path(name);
    QFile file(target + QStringLiteral(".tmp"));
    // Created owner-only, with no moment in which another user could open it: some of these files hold
    // credentials. A leftover from a crash would keep its old permissions, so it goes first.
    if (file.exists() && !file.remove()) fail(QStringLiteral("Cannot delete file"), file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(QStringLiteral("Cannot open file"), file);
    produce([&file](std::string_view piece) {
        if (file.write(piece.data(), static_cast<qint64>(piece.size())) != static_cast<qint64>(piece.size()))
            fail(QStringLiteral("Cannot write file"), file);
    });
    if (!file.flush() || (durable && !syncToDisk(file.handle())))
        fail(QStringLiteral("Cannot write file"), file);
    file.close();
    renameInFolder(file.fileName(), target, durable);
}

void LocalFiles::removeNow(const QString& name) const {
    QFile file(path(name));
    if (!file.exists()) return;
    if (!file.remove()) fail(QStringLiteral("Cannot delete file"), file);
    // A sign-out must not come back after a crash.
    syncFolder();
}

void LocalFiles::setAsideNow(const QString& name) const {
    const QString aside = path(name + QStringLiteral(".damaged"));
    std::error_code ignored;
    // An older damaged copy may be a file or, as a damaged name can be, a folder.
    std::filesystem::remove_all(aside.toStdU16String(), ignored);
    renameInFolder(path(name), aside);
}

void LocalFiles::renameInFolder(const QString& from, const QString& to, bool durable) const {
    std::error_code ec;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), ec);
    if (ec) throw FileError("Cannot rename file to '" + to.toStdString() + "' (" + ec.message() + ")");
    if (durable) syncFolder();
}

void LocalFiles::syncFolder() const {
    ::syncFolder(QFile::encodeName(dir_).constData());
}

bool LocalFiles::exists(const QString& name) const {
    return QFile::exists(path(name));
}

std::optional<FileStamp> LocalFiles::stamp(const QString& name) const {
    const QFileInfo info(path(name));
    if (!info.exists()) return std::nullopt;
    return FileStamp{.size = info.size(), .modifiedMs = info.lastModified().toMSecsSinceEpoch()};
}

QCoro::Task<std::string> LocalFiles::read(QString name) const {
    co_return readNow(name);
}

QCoro::Task<std::optional<std::string>> LocalFiles::tryRead(QString name) const {
    co_return tryReadNow(name);
}

QCoro::Task<> LocalFiles::write(QString name, std::string text) const {
    writeNow(name, text);
    co_return;
}

QCoro::Task<> LocalFiles::remove(QString name) const {
    removeNow(name);
    co_return;
}

QCoro::Task<> LocalFiles::setAside(QString name) const {
    setAsideNow(name);
    co_return;
}
