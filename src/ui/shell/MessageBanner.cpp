/*
 * Shows one optional message in a strip that starts out hidden. showMessage() brings label,
 * accessible name and visibility in line with the value it is given and can be called repeatedly
 * with the same one. The close button merely emits dismissed(): the strip stays until its owner
 * calls showMessage() without a message.
 */
#include "ui/shell/MessageBanner.h"

#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Announce.h"
#include "ui/widgets/NotificationRole.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

MessageBanner::MessageBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("messageBanner"));
    setNotificationRole(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::icon(Icon::error, 18, Theme::red).pixmap(18, 18));
    row->addWidget(icon, 0, Qt::AlignTop);
    text_ = textLabel(QString(), 13, Theme::red, QFont::Normal, this);
    // Failures come from outside: textLabel shows them as plain text; they can be copied.
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(text_, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("dismissMessage"));
    close->setIcon(Icons::icon(Icon::close, 18, Theme::text));
    close->setIconSize({18, 18});
    close->setToolTip(tr2("Kapat", "Dismiss"));
    close->setAccessibleName(close->toolTip());
    close->setCursor(Qt::PointingHandCursor);
    row->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, this, &MessageBanner::dismissed);
    hide();
}

void MessageBanner::showMessage(const std::optional<std::string>& message) {
    if (!message) {
        hide();
        text_->clear();
        setAccessibleName(QString());
        return;
    }
    const QString next = qs(*message);
    // The same text is not announced twice. isHidden() looks at the strip's own flag, so this also
    // holds while the window itself is not on screen.
    if (next == text_->text() && !isHidden()) return;
    text_->setText(next);
    setAccessibleName(next);
    announce(this);
}

QString MessageBanner::text() const {
    // Asks whether the strip would show if its parent did, so the answer does not depend on the
    // window being open.
    return isVisibleTo(parentWidget()) ? text_->text() : QString();
}

void MessageBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Theme::alpha(Theme::red, 0.4), 1));
    p.setBrush(Theme::alpha(Theme::red, 0.1));
    // The top, left and right edges fall just outside the widget and are clipped, which leaves a
    // single line along the bottom.
    p.drawRect(QRectF(rect()).adjusted(-1, -0.5, 1, -0.5));
}
