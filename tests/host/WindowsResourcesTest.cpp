// The resources of the MinGW-built Tallymere.exe, read back with icoutils' wrestool: the icon group, the
// manifest and the version information.
#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QtEndian>

namespace {
// One resource of the executable, as wrestool extracts it.
QByteArray resource(const QStringList& selection) {
    // The checks are EXPECT because ASSERT needs a function that returns void. After a failed run
    // the returned bytes may be empty, and word and dword read those as 0.
    QProcess wrestool;
    wrestool.start(QStringLiteral("wrestool"),
                   QStringList{QStringLiteral("-x")} + selection +
                       QStringList{QStringLiteral(WINDOWS_BUILD_DIR "/Tallymere.exe")});
    EXPECT_TRUE(wrestool.waitForFinished(30000));
    EXPECT_EQ(wrestool.exitCode(), 0) << qPrintable(QString::fromUtf8(wrestool.readAllStandardError()));
    return wrestool.readAllStandardOutput();
}

// A read beyond the end gives 0 instead of failing, and the loops in readVersionNode stop on that
// 0.
quint16 word(const QByteArray& bytes, qsizetype at) {
    return at + 2 <= bytes.size() ? qFromLittleEndian<quint16>(bytes.constData() + at) : 0;
}

quint32 dword(const QByteArray& bytes, qsizetype at) {
    return at + 4 <= bytes.size() ? qFromLittleEndian<quint32>(bytes.constData() + at) : 0;
}

// Rounds up to the next multiple of four: 5 becomes 8, and 8 stays 8. Keys, values and children of
// a version resource start on such boundaries.
qsizetype aligned(qsizetype at) {
    return (at + 3) & ~qsizetype(3);
}

// Walks one node of a version resource (length, value length, type, key, value, children) and keeps the
// text values of the string table by key.
void readVersionNode(const QByteArray& bytes, qsizetype at, QMap<QString, QString>& texts,
                     QByteArray& fixed) {
    // The length covers the node with its children, so `end` bounds the child loop below.
    const qsizetype end = at + word(bytes, at);
    // Counts UTF-16 units when the value is text but bytes when it is binary, hence the doubling
    // for text further down.
    const quint16 valueLength = word(bytes, at + 2);
    const bool isText = word(bytes, at + 4) == 1;
    qsizetype p = at + 6;
    QString key;
    for (; p + 2 <= end && word(bytes, p) != 0; p += 2)
        key += QChar(word(bytes, p));
    // Skips the key's terminating zero, then the padding. For the root at 0, the 15 characters of
    // VS_VERSION_INFO end at 36, the zero at 38, and the value starts at 40.
    p = aligned(p + 2);
    if (key == QStringLiteral("VS_VERSION_INFO")) fixed = bytes.mid(p, valueLength);
    if (isText && valueLength > 0) {
        QString value;
        // Stops at the terminator or at the declared length, whichever comes first, so the zero is
        // not part of the text.
        for (qsizetype q = p; word(bytes, q) != 0 && q < p + 2 * valueLength; q += 2)
            value += QChar(word(bytes, q));
        texts.insert(key, value);
    }
    p = aligned(p + (isText ? 2 * valueLength : valueLength));
    // A child of length 0 would leave `p` where it is and loop for ever, so it ends the walk.
    while (p < end && word(bytes, p) > 0) {
        readVersionNode(bytes, p, texts, fixed);
        // A child's own length leaves out the padding after it.
        p = aligned(p + word(bytes, p));
    }
}

TEST(WindowsResources, IconGroup101HoldsSevenPngImagesFrom16To256Pixels) {
    const QByteArray ico = resource({QStringLiteral("--type=14"), QStringLiteral("--name=101")});
    ASSERT_EQ(word(ico, 4), 7);
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    for (int i = 0; i < 7; ++i) {
        // Entries of 16 bytes follow the 6-byte header, so entry 1 starts at 22. Within an entry
        // the image size is at 8 and its offset in the file at 12.
        const qsizetype entry = 6 + 16 * i;
        EXPECT_EQ(word(ico, entry + 6), 32) << "bits per pixel of entry " << i;
        const QByteArray image = ico.mid(dword(ico, entry + 12), dword(ico, entry + 8));
        ASSERT_TRUE(image.startsWith("\x89PNG\r\n\x1a\n")) << "entry " << i;
        // Width and height follow the 8-byte signature and the 8 bytes of length and type that
        // open the IHDR chunk, and are big-endian, unlike the icon directory.
        EXPECT_EQ(qFromBigEndian<quint32>(image.constData() + 16), sizes[i]);
        EXPECT_EQ(qFromBigEndian<quint32>(image.constData() + 20), sizes[i]);
        // Eight bits per channel, with alpha: 32-bit colour.
        EXPECT_EQ(image.at(24), 8);
        EXPECT_EQ(image.at(25), 6);
    }
}

TEST(WindowsResources, ManifestRunsAsInvokerPerMonitorAwareOnWindows10And11) {
    const QString manifest =
        QString::fromUtf8(resource({QStringLiteral("--raw"), QStringLiteral("--type=24")}));
    EXPECT_TRUE(manifest.contains(
        QStringLiteral("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>")));
    EXPECT_TRUE(manifest.contains(QStringLiteral(">PerMonitorV2</dpiAwareness>")));
    EXPECT_TRUE(
        manifest.contains(QStringLiteral("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>")));
}

TEST(WindowsResources, VersionInformationNamesTallymere110Build2) {
    const QByteArray version = resource({QStringLiteral("--raw"), QStringLiteral("--type=16")});
    QMap<QString, QString> texts;
    QByteArray fixed;
    readVersionNode(version, 0, texts, fixed);
    const QMap<QString, QString> expected{
        {QStringLiteral("CompanyName"), QStringLiteral("Tallymere")},
        {QStringLiteral("FileDescription"), QStringLiteral("Tallymere")},
        {QStringLiteral("FileVersion"), QStringLiteral("1.1.0+2")},
        {QStringLiteral("InternalName"), QStringLiteral("Tallymere")},
        {QStringLiteral("OriginalFilename"), QStringLiteral("Tallymere.exe")},
        {QStringLiteral("ProductName"), QStringLiteral("Tallymere")},
        {QStringLiteral("ProductVersion"), QStringLiteral("1.1.0+2")},
    };
    // Compares whole maps, so an extra string fails as well as a missing one.
    EXPECT_EQ(texts, expected);
    ASSERT_EQ(dword(fixed, 0), 0xFEEF04BDu);
    // File and product version 1.1.0.2, each as two double words of two words.
    for (const qsizetype at : {8, 16}) {
        EXPECT_EQ(dword(fixed, at), (1u << 16) | 1u);
        EXPECT_EQ(dword(fixed, at + 4), (0u << 16) | 2u);
    }
}
} // namespace
