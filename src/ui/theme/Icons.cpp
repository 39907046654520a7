#include "ui/theme/Icons.h"

#include "ui/theme/Theme.h"

#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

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

QPixmap Icons::pixmap(Icon icon, int size, const QColor& color, std::optional<qreal> scale) {
    const qreal dpr = scale ? *scale : qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(0, 0, size, size), icon, color);
    return pm;
}

namespace {
// Draws the glyph when a look of it is first wanted, at the size wanted, and keeps it: buttons made for
// pages and states not on screen draw nothing.
class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(Icon icon, int size, const QColor& color) : icon_(icon), size_(size), color_(color) {}

    // `size` is in device pixels, as are the looks.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = static_cast<int>(std::lround(size_ * (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0)));
        return QSize(side, side).boundedTo(size);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const bool disabled = mode == QIcon::Disabled;
        // Never larger than the icon was made for.
        const int side =
            std::min({size.width(), size.height(), static_cast<int>(std::lround(size_ * scale))});
        for (const Look& look : looks_)
            if (look.side == side && look.disabled == disabled && look.scale == scale) return look.pixmap;
        const int logical = std::max(1, static_cast<int>(std::lround(side / scale)));
        QPixmap out = Icons::pixmap(icon_, logical, disabled ? Theme::grey.darker(140) : color_, scale);
        looks_.push_back({side, disabled, scale, out});
        return out;
    }
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        p->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }
    QIconEngine* clone() const override { return new GlyphEngine(*this); }

private:
    struct Look {
        int side;
        bool disabled;
        qreal scale;
        QPixmap pixmap;
    };
    Icon icon_;
    int size_;
    QColor color_;
    std::vector<Look> looks_;
};
} // namespace

QIcon Icons::icon(Icon icon, int size, const QColor& color) {
    return QIcon(new GlyphEngine(icon, size, color));
}
