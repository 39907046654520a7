/*
 * Paints a whole app card by hand: banner, icon, title, four figures and outline, with no child
 * widgets. setData points the card at a record and caches its status; painting and tooltips then
 * work from these and share the boxes for the chip and the badge. Hovering runs an animation whose
 * progress from 0 to 1 drives the lift, the shadow and the colors. The mouse and keyboard handlers
 * only emit signals, leaving what follows to the receiver.
 */
#include "ui/overview/AppCard.h"

#include "present/Stability.h"
#include "present/StatusInfo.h"
#include "present/format.h"
#include "ui/artwork/AppIcon.h"
#include "ui/artwork/ImageLoader.h"
#include "ui/artwork/PlatformBadge.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppMenu.h"
#include "ui/widgets/RateText.h"
#include "ui/widgets/StatusChip.h"

#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
constexpr int kRadius = 14;
constexpr int kPad = 14;
constexpr int kIcon = 44;

// Blends each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

AppCard::AppCard(const AppData& app, std::shared_ptr<const Metrics> metrics, QWidget* parent)
    : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    animation_.setDuration(kHoverMs);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { applyProgress(v.toReal()); });
    // The loader announces every image it finishes, so the card repaints only for its own icon or
    // banner. The size in the icon's address has to match the one used for painting, or the
    // arrival would go unnoticed.
    connect(&ImageLoader::instance(), &ImageLoader::finished, this, [this](const QString& url) {
        if (url == AppIcon::address(*app_, kIcon) || url == featureAddress()) update();
    });
    setData(app, std::move(metrics));
}

void AppCard::setData(const AppData& app, std::shared_ptr<const Metrics> metrics) {
    // Only the address is kept, so the record must stay alive until the next setData or the end of
    // the card.
    app_ = &app;
    metrics_ = std::move(metrics);
    // Cached because painting, the chip's box and its tooltip all need it; it changes only here.
    status_ = metrics_->status(app);
    setAccessibleName(qs(app.app.title));
    setAccessibleDescription(qs(statusInfo(status_).label));
    update();
}

void AppCard::setRestGeometry(const QRect& r) {
    rest_ = r;
    // Keeps the current lift when the layout changes during a hover: at progress 0.5 the card sits
    // 1 px above its resting place, at 1 it sits 2 px above. applyProgress uses the same formula.
    setGeometry(r.translated(0, -qRound(2 * progress_)));
}

QString AppCard::rating(std::optional<double> stars) {
    return stars ? QStringLiteral("★ ") + QString::number(*stars, 'f', 1) : QStringLiteral("—");
}

QString AppCard::subtitle(const AppData& app, const Metrics& metrics) {
    const TrackRelease* latest = metrics.latestRelease(app);
    // A release named 1.4.0 reads "v1.4.0". With no release, or one without a name, the bundle id
    // is shown, and failing that the package name.
    if (latest && latest->name) return u'v' + qs(*latest->name);
    return qs(app.app.bundleId.value_or(app.app.packageName));
}

std::array<AppCard::Stat, 4> AppCard::stats() const {
    const Metrics& m = *metrics_;
    // Exactly zero shows as a dash. A negative sum is still written as an amount, but in grey,
    // since green is for earnings above zero.
    const double earnings = m.revenueFor(app_->app.packageName).earnings;
    const auto crash = m.crashRate(*app_);
    const auto stars = m.avgStars(*app_);
    return {{
        {tr2("Kazanç", "Revenue"),
         earnings == 0 ? QStringLiteral("—") : fmtMoney(m.snapshot().currency, earnings),
         earnings > 0 ? Theme::green : Theme::grey},
        {tr2("Yükleme", "Installs"),
         fmtInt(app_->installs.isEmpty() ? std::nullopt : std::optional(m.installSum(*app_))), Theme::text},
        {tr2("Çökme", "Crashes"), fmtPct(crash, 2), RateText::color(crash, kCrashThreshold)},
        {tr2("Puan", "Rating"), rating(stars), stars ? Theme::amber : Theme::grey},
    }};
}

QString AppCard::featureAddress() const {
    return app_->featureUrl ? sizedImage(qs(*app_->featureUrl), QStringLiteral("w640")) : QString();
}

// Over the icon's lower right corner by 5 each way.
QRectF AppCard::badgeBox() const {
    // Horizontally the box runs from 14 + 44 - 18 + 5 = 45 to 63, while the icon ends at 58. The
    // tooltip test uses this same box.
    const qreal badge = PlatformBadge::kSize;
    return {kPad + kIcon - badge + 5, kBannerHeight + kPad + kIcon - badge + 5, badge, badge};
}

QRectF AppCard::chipBox() const {
    // The box is the chip plus 3 on each side. On a card 300 wide, a chip of 80 gives a left edge
    // of 300 - 10 - 80 - 6 = 204 and a right edge of 290, 10 short of the card's.
    const QSizeF chip = StatusChip::size(status_, true);
    return QRectF(width() - 10 - chip.width() - 6, 10, chip.width() + 6, chip.height() + 6);
}

void AppCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor status = Theme::readable(QColor::fromRgba(statusInfo(status_).color));
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, mix(Theme::surface, Theme::raised, progress_));
    p.save();
    // The clip keeps the square-cornered banner inside the rounded shape. It is lifted before the
    // outline is drawn, which would otherwise lose its outer half, and the outline comes last so
    // that nothing covers it.
    p.setClipPath(shape);
    paintBanner(p, status);
    paintIdentity(p);
    paintStats(p);
    p.restore();
    p.setPen(QPen(mix(Theme::line, Theme::alpha(status, 0.5), progress_), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void AppCard::paintBanner(QPainter& p, const QColor& status) {
    const QRectF banner(0, 0, width(), kBannerHeight);
    QLinearGradient wash(banner.topLeft(), banner.bottomRight());
    // The wash is the background whenever the app has no feature image, or the image is still
    // loading or has failed.
    wash.setColorAt(0, Theme::alpha(status, 0.28));
    wash.setColorAt(1, Theme::surface);
    p.fillRect(banner, wash);

    if (app_->featureUrl) {
        const auto image = ImageLoader::instance().request(featureAddress());
        if (image.state == ImageLoader::State::ready) {
            // Cover the banner, cutting what sticks out on either side.
            const QSizeF scaled =
                QSizeF(image.image.size()).scaled(banner.size(), Qt::KeepAspectRatioByExpanding);
            // Centers the enlarged image. One of 640×320 on a banner 320 wide and 100 high scales
            // to 320×160 and starts at y = -30, so 30 is cut at the top and at the bottom.
            const QRectF target(banner.center().x() - scaled.width() / 2,
                                banner.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setClipRect(banner, Qt::IntersectClip);
            p.drawImage(target, image.image);
            p.restore();
        }
    }
    // The gradient starts at the same 45% of the height as the filled rectangle, so the fade
    // begins fully transparent and shows no edge.
    QLinearGradient fade(0, banner.height() * 0.45, 0, banner.height());
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(1, Theme::alpha(Theme::surface, 0.8));
    p.fillRect(QRectF(0, banner.height() * 0.45, banner.width(), banner.height() * 0.55), fade);

    const QRectF pill = chipBox();
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::alpha(Theme::background, 0.75));
    p.drawRoundedRect(pill, 20, 20);
    // Taking 3 off each side restores the chip's own size from chipBox.
    StatusChip::paint(p, pill.adjusted(3, 3, -3, -3), status_, true);
}

void AppCard::paintIdentity(QPainter& p) {
    const QRectF icon(kPad, kBannerHeight + kPad, kIcon, kIcon);
    AppIcon::paint(p, icon, *app_);
    PlatformBadge::paint(p, badgeBox(), app_->app.platform);

    const qreal x = icon.right() + 14;
    // On a card 300 wide the text starts at 58 + 14 = 72 and has 300 - 72 - 14 = 214 left; longer
    // titles and subtitles end in an ellipsis.
    const qreal w = width() - x - kPad;
    const QFont titleFont = Theme::font(15, QFont::Bold);
    p.setFont(titleFont);
    p.setPen(Theme::text);
    p.drawText(QRectF(x, icon.top() + 2, w, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(qs(app_->app.title), Qt::ElideRight, static_cast<int>(w)));
    const QFont subFont = Theme::font(12);
    p.setFont(subFont);
    p.setPen(Theme::grey);
    p.drawText(
        QRectF(x, icon.top() + 24, w, 18), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subFont).elidedText(subtitle(*app_, *metrics_), Qt::ElideRight, static_cast<int>(w)));

    const qreal divider = icon.bottom() + kPad;
    p.setPen(QPen(Theme::line, 1));
    p.drawLine(QPointF(kPad, divider + 0.5), QPointF(width() - kPad, divider + 0.5));
}

void AppCard::paintStats(QPainter& p) {
    // Repeats the divider's position from paintIdentity, then adds 1 for the line and 12 of space;
    // a change to the spacing there has to be made here too.
    const qreal top = kBannerHeight + kPad + kIcon + kPad + 1 + 12;
    // On a card 300 wide each column takes (300 - 28) / 4 = 68, of which the text uses 64, leaving
    // a gap of 4 before the next.
    const qreal w = (width() - 2.0 * kPad) / 4;
    const QFont labelFont = Theme::font(11);
    const QFont valueFont = Theme::font(13, QFont::DemiBold);
    const auto figures = stats();
    for (int i = 0; i < 4; ++i) {
        const auto& s = figures[static_cast<std::size_t>(i)];
        const qreal x = kPad + i * w;
        p.setFont(labelFont);
        p.setPen(Theme::grey);
        p.drawText(QRectF(x, top, w - 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(labelFont).elidedText(s.label, Qt::ElideRight, static_cast<int>(w - 4)));
        p.setFont(valueFont);
        p.setPen(s.color);
        p.drawText(QRectF(x, top + 18, w - 4, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(valueFont).elidedText(s.value, Qt::ElideRight, static_cast<int>(w - 4)));
    }
}

void AppCard::hover(bool on) {
    animation_.stop();
    // Starting from the current progress avoids a jump when the pointer leaves halfway: at 0.4 the
    // card sinks back from 0.4, not from 1.
    animation_.setStartValue(progress_);
    animation_.setEndValue(on ? 1.0 : 0.0);
    animation_.start();
}

void AppCard::applyProgress(qreal t) {
    progress_ = t;
    // Until setRestGeometry has been called there is no resting place to move from.
    if (!rest_.isNull()) move(rest_.topLeft() - QPoint(0, qRound(2 * t)));
    if (t > 0) {
        // The widget owns the effect and deletes it when it is replaced, so it is looked up each
        // time rather than kept in a member that could dangle.
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(this);
            shadow->setOffset(0, 8);
            shadow->setBlurRadius(18);
            setGraphicsEffect(shadow);
        }
        shadow->setColor(QColor::fromRgbF(0, 0, 0, static_cast<float>(0.35 * t)));
    } else {
        // At rest the effect is removed altogether, so an idle card is painted without one.
        setGraphicsEffect(nullptr);
    }
    update();
}

void AppCard::enterEvent(QEnterEvent*) {
    // Brings the card above its siblings, so that they do not cover its shadow.
    raise();
    hover(true);
}

void AppCard::leaveEvent(QEvent*) {
    hover(false);
}

bool AppCard::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    // The status pill explains itself and the badge names its store.
    const auto* help = static_cast<QHelpEvent*>(e);
    if (chipBox().contains(help->pos()))
        QToolTip::showText(help->globalPos(), qs(statusInfo(status_).help), this);
    else if (badgeBox().contains(help->pos()))
        QToolTip::showText(help->globalPos(), PlatformBadge::name(app_->app.platform), this);
    else
        QToolTip::hideText();
    // The tooltip event is fully handled here, even where only an old tip was hidden.
    return true;
}

void AppCard::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing outside the card cancels the click, as with an ordinary button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

void AppCard::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
        emit clicked();
    else if (AppMenu::isMenuKey(e))
        emit menuRequested(mapToGlobal(QPoint(kPad + kIcon, kBannerHeight + kPad)));
    else
        QWidget::keyPressEvent(e);
}

void AppCard::contextMenuEvent(QContextMenuEvent* e) {
    // A request that did not come from the mouse uses the same corner as the menu key.
    emit menuRequested(e->reason() == QContextMenuEvent::Mouse
                           ? e->globalPos()
                           : mapToGlobal(QPoint(kPad + kIcon, kBannerHeight + kPad)));
}
