#include "store/ExportFile.h"
#include "store/LocalFiles.h"
#include "support/ScopedLang.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ExportFile, ReplacesTheFileWithExactlyTheBytesGivenAndNamesItWhenItCannot) {
    QTemporaryDir dir;
    const QString path = dir.filePath("export.csv");
    writeExportFile(path, "a much longer first version\r\n");
    writeExportFile(path, "app,ş\r\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "app,ş\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"export.csv"});

    const ScopedLang lang(AppLang::tr);
    const QString missing = dir.filePath("gone/export.csv");
    try {
        writeExportFile(missing, "x");
        FAIL() << "written into a missing folder";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.text().starts_with("Dosya kaydedilemedi: " + missing.toStdString())) << e.text();
    }
}
