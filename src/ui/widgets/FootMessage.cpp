#include "ui/widgets/FootMessage.h"

#include "ui/theme/Theme.h"
#include "ui/widgets/Announce.h"
#include "ui/widgets/NotificationRole.h"
#include "ui/widgets/TextLabel.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kMargin = 24;
}

FootMessage::FootMessage(QWidget* host) : QLabel(host) {
    setObjectName(QStringLiteral("footMessage"));
    setNotificationRole(this);
    // Paths and failures come from outside; they are shown as they are.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(Theme::font(13));
    setLabelColor(this, Theme::text);
    setContentsMargins(16, 12, 16, 12);
    hide();
    hide_.setSingleShot(true);
    hide_.setInterval(kShownMs);
    connect(&hide_, &QTimer::timeout, this, &QWidget::hide);
    host->installEventFilter(this);
}

void FootMessage::showText(const QString& text, int shownMs) {
    setText(text);
    setAccessibleName(text);
    place();
    raise();
    announce(this);
    hide_.start(shownMs);
}

void FootMessage::place() {
    const QWidget* host = parentWidget();
    // One line when it fits, wrapped within the window's width otherwise.
    const QMargins m = contentsMargins();
    const int oneLine = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2;
    const int width = std::min(oneLine, host->width() - 2 * kMargin);
    const int height = heightForWidth(width);
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}

bool FootMessage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize && isVisible()) place();
    return QLabel::eventFilter(watched, e);
}

void FootMessage::paintEvent(QPaintEvent* e) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::border, 1));
        p.setBrush(Theme::raised);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    QLabel::paintEvent(e);
}
