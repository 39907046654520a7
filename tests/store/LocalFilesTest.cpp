#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

TEST(LocalFiles, MissingFiles) {
    TempFiles t;
    EXPECT_EQ(await(t.files.tryRead("settings.json")), std::nullopt);
    EXPECT_THROW(await(t.files.read("settings.json")), FileError);
    EXPECT_FALSE(t.files.exists("settings.json"));
    EXPECT_NO_THROW(await(t.files.remove("settings.json")));
    EXPECT_EQ(t.files.path("settings.json"), t.dir.path() + "/settings.json");
}

TEST(LocalFiles, WriteReplacesThroughTheTemporaryFileAndKeepsItPrivate) {
    TempFiles t;
    await(t.files.write("settings.json", "first"));
    await(t.files.write("settings.json", "ikinci · second"));
    EXPECT_EQ(await(t.files.read("settings.json")), "ikinci · second");
    EXPECT_FALSE(QFileInfo::exists(t.files.path("settings.json.tmp")));
    const auto perms = QFileInfo(t.files.path("settings.json")).permissions();
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteOther));
    await(t.files.remove("settings.json"));
    EXPECT_FALSE(t.files.exists("settings.json"));
}

TEST(LocalFiles, LeftoverTemporaryFileIsIgnoredAndReplaced) {
    TempFiles t;
    t.put("snapshot.json", "old");
    t.put("snapshot.json.tmp", "half writ");
    EXPECT_EQ(await(t.files.read("snapshot.json")), "old");
    await(t.files.write("snapshot.json", "new"));
    EXPECT_EQ(t.get("snapshot.json"), "new");
    EXPECT_FALSE(QFileInfo::exists(t.files.path("snapshot.json.tmp")));
}

TEST(LocalFiles, DataFolderIsTheOwnersAlone) {
    QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const LocalFiles files = LocalFiles::open();
    qputenv("XDG_DATA_HOME", before);
    EXPECT_TRUE(files.dir().startsWith(home.path()));
    EXPECT_EQ(QFileInfo(files.dir()).permissions() &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(LocalFiles, WriteIntoAMissingDirectoryFailsWithTheFileError) {
    LocalFiles files(QStringLiteral("/nonexistent/tallymere"));
    EXPECT_THROW(await(files.write("settings.json", "{}")), FileError);
}
