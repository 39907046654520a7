/*
 * Renders the logo separately for each size and saves it as a PNG, giving up at the first failure.
 */
#include "icon/HicolorIcons.h"

#include "ui/artwork/Artwork.h"

#include <QDir>
#include <QImage>

bool writeHicolorIcons(const QString& dir, const QString& name) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // One argument fills both %2 places: 48 gives 48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
        const QImage image = Artwork::logo(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (!QDir().mkpath(folder) || !image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")))
            return false;
    }
    return true;
}
