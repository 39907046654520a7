#include "ui/theme/Icons.h"

#include "ui/theme/Theme.h"

#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>

#include <algorithm>
#include <map>

namespace {
// Drawn straight from the bundled file, not looked up by family: the desktop may have the same family as a
// web font (WOFF2), which would be picked and unpacked whole at its first use, milliseconds before the
// first frame.
const QByteArray& fontData() {
    static const QByteArray data = [] {
        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return data;
}

const QRawFont& rawFont(int pixelSize) {
    // Read from the file once; each further size shares the parsed face.
    static const QRawFont loaded(fontData(), 24, QFont::PreferDefaultHinting);
    static std::map<int, QRawFont> fonts;
    auto [at, added] = fonts.try_emplace(pixelSize, loaded);
    if (added) at->second.setPixelSize(pixelSize);
    return at->second;
}
} // namespace

void Icons::paint(QPainter& p, const QRectF& box, Icon icon, const QColor& color) {
    const QRawFont& font = rawFont(static_cast<int>(std::min(box.width(), box.height())));
    if (!font.isValid()) return;
    const QString text(QChar(static_cast<char16_t>(icon)));
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    if (glyphs.isEmpty()) return;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    // Centred as a line of its text would be: by its advance, and by the font's ascent and descent.
    const qreal width = advances.isEmpty() ? 0 : advances.first().x();
    const qreal height = font.ascent() + font.descent();
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    const QPointF baseline(box.left() + (box.width() - width) / 2,
                           box.top() + (box.height() - height) / 2 + font.ascent());
    p.save();
    p.setPen(color);
    p.drawGlyphRun(baseline, run);
    p.restore();
}

QPixmap Icons::pixmap(Icon icon, int size, const QColor& color) {
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(0, 0, size, size), icon, color);
    return pm;
}

QIcon Icons::icon(Icon icon, int size, const QColor& color) {
    QIcon out;
    out.addPixmap(pixmap(icon, size, color), QIcon::Normal);
    out.addPixmap(pixmap(icon, size, Theme::grey.darker(140)), QIcon::Disabled);
    return out;
}
