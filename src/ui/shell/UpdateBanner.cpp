#include "ui/shell/UpdateBanner.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QDesktopServices>
#include <QPainter>
#include <QUrl>

UpdateBanner::UpdateBanner(UpdateInfo update, QWidget* parent)
    : QAbstractButton(parent), update_(std::move(update)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setText(tr2("Yeni sürüm: %1", "New version: %1").arg(qs(update_.version)));
    setAccessibleName(text());
    setAccessibleDescription(tr2("İndirmek için tıkla", "Click to download"));
    connect(this, &QAbstractButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(qs(update_.downloadUrl()))); });
}

void UpdateBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Theme::alpha(Theme::blue, underMouse() ? 0.18 : 0.12));
    Icons::paint(p, QRectF(16, (height() - 22) / 2.0, 22, 22), Icon::update, Theme::blue);
    const QRectF text(50, 0, width() - 62, height());
    p.setPen(Theme::text);
    p.setFont(Theme::font(13, QFont::DemiBold));
    p.drawText(text.adjusted(0, 9, 0, 0), Qt::AlignLeft | Qt::AlignTop, this->text());
    p.setPen(Theme::grey);
    p.setFont(Theme::font(12));
    p.drawText(text.adjusted(0, 0, 0, -9), Qt::AlignLeft | Qt::AlignBottom, accessibleDescription());
}
