/*
 * Checks UserFiles against real files in a temporary folder. A write must replace the old content
 * whole, a failed write or read must throw FileError with a text in the language set at that
 * moment, and a read must refuse a file longer than its limit.
 */
#include "store/UserFiles.h"
#include "support/ScopedLang.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
std::string contentOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}
} // namespace

TEST(UserFiles, WritingReplacesTheFileWithExactlyTheBytesGiven) {
    QTemporaryDir dir;
    const QString path = dir.filePath("export.csv");
    // Longer than the second text, so leftover bytes would show in the comparison.
    UserFiles::write(path, "a much longer first version\r\n");
    UserFiles::write(path, "app,ş\r\n");
    EXPECT_EQ(contentOf(path), "app,ş\r\n");
    // Nothing else, such as a temporary file, may be left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"export.csv"});
}

TEST(UserFiles, FailuresNameTheFileInTheLanguageShown) {
    const ScopedLang lang(AppLang::en);
    QTemporaryDir dir;
    const QString missing = dir.filePath("gone/export.csv");
    try {
        UserFiles::write(missing, "x");
        FAIL() << "written into a missing folder";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().starts_with("Couldn't save the file: " + missing.toStdString())) << e.text();
    }
    try {
        UserFiles::read(missing, 100);
        FAIL() << "read a missing file";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().starts_with("Couldn't read the file: " + missing.toStdString())) << e.text();
    }
}

TEST(UserFiles, ReadingStopsAtTheLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath("key.p8");
    UserFiles::write(path, std::string(100, 'k'));
    // The limit is inclusive: 100 bytes pass a limit of 100, while 99 makes the same file fail
    // instead of being cut short.
    EXPECT_EQ(UserFiles::read(path, 100), std::string(100, 'k'));
    const ScopedLang lang(AppLang::tr);
    try {
        UserFiles::read(path, 99);
        FAIL() << "read past the limit";
    } catch (const FileError& e) {
        EXPECT_EQ(e.text(), "Dosya okunamadı: " + path.toStdString() + " (çok büyük)");
    }
}
