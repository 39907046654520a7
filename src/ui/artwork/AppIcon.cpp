#include "ui/artwork/AppIcon.h"
#include "present/Casing.h"

#include "ui/artwork/ImageLoader.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <cmath>

QString sizedImage(const QString& address, const QString& sizeCode) {
    return address.contains(u'=') ? address : address + u'=' + sizeCode;
}

AppIcon::AppIcon(const AppData& app, int size, QWidget* parent) : QWidget(parent), app_(app), size_(size) {
    setFixedSize(size, size);
    setAccessibleName(qs(app.app.title));
    connect(&ImageLoader::instance(), &ImageLoader::finished, this, [this](const QString& url) {
        if (url == address(app_, size_)) update();
    });
}

void AppIcon::setApp(const AppData& app) {
    app_ = app;
    setAccessibleName(qs(app.app.title));
    update();
}

QString AppIcon::address(const AppData& app, int size) {
    if (!app.iconUrl) return {};
    return sizedImage(qs(*app.iconUrl), QStringLiteral("s%1").arg(size * 2));
}

void AppIcon::repaintOnArrival(QAbstractItemView& view) {
    connect(&ImageLoader::instance(), &ImageLoader::finished, &view, [&view] { view.viewport()->update(); });
}

QString AppIcon::initial(const QString& title) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, title);
    const qsizetype end = graphemes.toNextBoundary();
    return end <= 0 ? QString() : upperCase(title.left(end));
}

void AppIcon::paint(QPainter& p, const QRectF& box, const AppData& app) {
    const qreal radius = box.width() * 0.22;
    QPainterPath square;
    square.addRoundedRect(box, radius, radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QString url = address(app, static_cast<int>(std::lround(box.width())));
    const ImageLoader::Result image = url.isEmpty() ? ImageLoader::Result{ImageLoader::State::failed, {}}
                                                    : ImageLoader::instance().request(url);
    if (image.state == ImageLoader::State::ready) {
        p.setClipPath(square);
        p.drawImage(box, image.image);
    } else if (image.state == ImageLoader::State::failed) {
        p.fillPath(square, Theme::raised);
        p.setPen(Theme::grey);
        p.setFont(Theme::font(std::max(1, static_cast<int>(std::lround(box.width() * 0.45))), QFont::Bold));
        p.drawText(box, Qt::AlignCenter, initial(qs(app.app.title)));
    }
    p.restore();
}

void AppIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(0, 0, size_, size_), app_);
}
