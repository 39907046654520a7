/*
 * Builds the .ico file in memory: a 6-byte header, one 16-byte entry per size, then the PNGs in
 * the same order. Entries and images grow together in one loop, because an entry holds the length
 * and file offset of its image. Only the finished bytes are written.
 */
#include "icon/WindowsIcon.h"

#include "ui/artwork/Artwork.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>

namespace {
// The format is little-endian on every host: 1 becomes the bytes 01 00.
void put16(QByteArray& out, quint16 v) {
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void put32(QByteArray& out, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

QByteArray png(int size) {
    const QImage image = Artwork::logo(size).toImage().convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

bool writeWindowsIcon(const QString& path) {
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    constexpr int count = sizeof sizes / sizeof sizes[0];
    QByteArray directory;
    QByteArray images;
    put16(directory, 0);
    put16(directory, 1); // an icon
    put16(directory, count);
    // With seven sizes this is 6 + 16 * 7 = 118.
    const quint32 firstImage = 6 + 16 * count;
    for (const int size : sizes) {
        const QByteArray image = png(size);
        directory.append(static_cast<char>(size == 256 ? 0 : size)); // 0 stands for 256
        directory.append(static_cast<char>(size == 256 ? 0 : size));
        directory.append('\0'); // no palette
        directory.append('\0');
        put16(directory, 1);  // planes
        put16(directory, 32); // bits per pixel
        put32(directory, static_cast<quint32>(image.size()));
        // Must come before the append below, while images still ends where this one starts.
        put32(directory, firstImage + static_cast<quint32>(images.size()));
        images.append(image);
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) &&
           out.write(directory + images) == directory.size() + images.size();
}
