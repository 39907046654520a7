#include "ui/theme/Icons.h"

#include "ui/theme/Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace {
QString& family() {
    static QString name;
    return name;
}
} // namespace

void Icons::load() {
    if (!family().isEmpty()) return;
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    family() = families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
}

QFont Icons::font(int pixelSize) {
    load();
    QFont f(family());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QString Icons::glyph(Icon icon) {
    return QString(QChar(static_cast<char16_t>(icon)));
}

void Icons::paint(QPainter& p, const QRectF& box, Icon icon, const QColor& color) {
    p.save();
    p.setFont(font(static_cast<int>(std::min(box.width(), box.height()))));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, glyph(icon));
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
