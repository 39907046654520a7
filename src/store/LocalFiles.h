#pragma once

#include "core/Errors.h"
#include "store/FileStamp.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A file's text mapped read-only into memory, for reading a large file without holding a copy of it.
class MappedFile {
public:
    std::string_view text() const { return {reinterpret_cast<const char*>(data_), size_}; }
    // The text before `upTo` will not be read again: its memory can go.
    void release(size_t upTo) const;

private:
    friend class LocalFiles;
    std::unique_ptr<QFile> file_; // unmaps when closed
    const uchar* data_ = nullptr;
    size_t size_ = 0;
};

// The store of small named text files in the per-user data directory; the only state kept between runs.
class LocalFiles {
public:
    // Opens the platform's application data directory, creating it when missing.
    static LocalFiles open();
    explicit LocalFiles(QString dir);

    const QString& dir() const { return dir_; }
    QString path(const QString& name) const { return dir_ + u'/' + name; }

    // The whole file as UTF-8 text; fails when it does not exist or cannot be read.
    QCoro::Task<std::string> read(QString name) const;
    // As `read`, but none when the file does not exist.
    QCoro::Task<std::optional<std::string>> tryRead(QString name) const;
    // Writes through `name.tmp`, flushed to disk, renamed over `name`; owner-only permissions.
    QCoro::Task<> write(QString name, std::string text) const;
    bool exists(const QString& name) const;
    // None when the file does not exist.
    std::optional<FileStamp> stamp(const QString& name) const;
    QCoro::Task<> remove(QString name) const;
    QCoro::Task<> setAside(QString name) const;

    // The synchronous forms, for callers that are not coroutines.
    std::string readNow(const QString& name) const;
    std::optional<std::string> tryReadNow(const QString& name) const;
    // As `tryReadNow`, mapped instead of copied.
    std::optional<MappedFile> tryMapNow(const QString& name) const;
    void writeNow(const QString& name, std::string_view text) const;
    // As `writeNow`, with the text produced piece by piece into the function it is given.
    using Producer = std::function<void(const std::function<void(std::string_view)>& write)>;
    // `durable` false leaves out the flush to disk, for a file that only saves work and is checked when read:
    // after a crash it may be missing or torn.
    void writeNow(const QString& name, const Producer& produce, bool durable = true) const;
    void removeNow(const QString& name) const;
    // Keeps a file that cannot be used as `name.damaged`, replacing an older one, so that what it held can
    // still be recovered after the next save.
    void setAsideNow(const QString& name) const;

private:
    // Renames within the folder and makes the change survive a crash.
    void renameInFolder(const QString& from, const QString& to, bool durable = true) const;
    void syncFolder() const;

    QString dir_;
};

// The platform's file error, with its path.
class FileError : public AppError {
public:
    using AppError::AppError;
};
