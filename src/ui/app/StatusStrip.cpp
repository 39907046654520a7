#include "ui/app/StatusStrip.h"

#include "present/Metrics.h"
#include "present/ReleasesByTrack.h"
#include "present/StatusInfo.h"
#include "state/DashboardController.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/AppLinks.h"
#include "ui/widgets/StatusChip.h"
#include "ui/widgets/TextLabel.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
std::optional<AppStatus> markOf(const Metrics& m, const std::string& packageName) {
    for (const auto& [id, status] : m.overrides())
        if (id == packageName) return status;
    return std::nullopt;
}

QToolButton* stripButton(const QString& text, Icon icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setAccessibleName(text);
    b->setIcon(Icons::icon(icon, 18, Theme::blue));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: 1px solid %2;"
                                    " border-radius: 8px; padding: 6px 10px; font-weight: 600; }"
                                    "QToolButton:hover { background: %3; }"
                                    "QToolButton::menu-indicator { image: none; width: 0; }")
                         .arg(Theme::blue.name(), Theme::alpha(Theme::blue, 0.4).name(QColor::HexArgb),
                              Theme::alpha(Theme::blue, 0.12).name(QColor::HexArgb)));
    return b;
}
} // namespace

StatusStrip::StatusStrip(DashboardController& controller, const AppData& app, const Metrics& m,
                         QWidget* parent)
    : QWidget(parent), controller_(controller) {
    const AppStatus status = m.status(app);
    const StatusInfo info = statusInfo(status);
    color_ = Theme::readable(QColor::fromRgba(info.color));
    const bool ios = app.app.platform == StorePlatform::ios;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto* chip = new StatusChip(status, false, this);
    chip->setObjectName(QStringLiteral("statusChip"));
    row->addWidget(chip, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto* help = textLabel(qs(ios ? iosStatusHelp(status) : info.help), 13, Theme::text, QFont::Normal, this);
    help->setObjectName(QStringLiteral("statusHelp"));
    help->setWordWrap(true);
    middle->addWidget(help);
    for (const TrackRelease* release : releasesByTrack(app.releases)) {
        auto* line = textLabel(qs(releaseLabel(*release)), 12, Theme::grey, QFont::Normal, this);
        line->setObjectName(QStringLiteral("releaseLine"));
        line->setWordWrap(true);
        middle->addWidget(line);
    }
    row->addLayout(middle, 1);

    if (status != AppStatus::live && !ios) {
        row->addWidget(fixStatusButton(app, m), 0, Qt::AlignTop);
    } else if (AppLinks::hasStorePage(status)) {
        auto* open = stripButton(tr2("Mağazada aç", "Open in store"), Icon::openInNew, this);
        open->setObjectName(QStringLiteral("openInStore"));
        // The browser may fail to start; nothing is shown then.
        connect(
            open, &QToolButton::clicked, this,
            [url = AppLinks::storePage(app.app, controller.endpoints())] { QDesktopServices::openUrl(url); });
        row->addWidget(open, 0, Qt::AlignTop);
    }
}

QWidget* StatusStrip::fixStatusButton(const AppData& app, const Metrics& m) {
    auto* button = stripButton(tr2("Durumu düzelt", "Fix status"), Icon::tune, this);
    button->setObjectName(QStringLiteral("fixStatus"));
    button->setToolTip(tr2("Durumu elle düzelt", "Set status manually"));
    button->setLayoutDirection(Qt::LeftToRight);
    // The drop-down arrow after the label.
    button->setText(button->text() + QStringLiteral("  ▾"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("fixStatusMenu"));
    connect(menu, &QMenu::aboutToShow, this,
            [this, menu, packageName = app.app.packageName, derived = app.status,
             mark = markOf(m, app.app.packageName)] { fillMenu(*menu, packageName, derived, mark); });
    button->setMenu(menu);
    return button;
}

void StatusStrip::fillMenu(QMenu& menu, const std::string& packageName, AppStatus derived,
                           std::optional<AppStatus> mark) {
    menu.clear();
    for (const AppStatus s : {AppStatus::rejected, AppStatus::removed}) {
        const StatusInfo info = statusInfo(s);
        // The shortcut column puts the check mark at the right end.
        const QString label = qs(info.label) + (mark == s ? QStringLiteral("\t✓") : QString());
        QAction* a = menu.addAction(
            Icons::icon(static_cast<Icon>(info.icon), 18, Theme::readable(QColor::fromRgba(info.color))),
            label);
        a->setObjectName(QString::fromLatin1(appStatusName(s).data()));
        connect(a, &QAction::triggered, this, [this, packageName, s] {
            controller_.runInBackground(controller_.setStatusOverride(packageName, s));
        });
    }
    menu.addSeparator();
    const QString automatic = tr2("Otomatik (%1)", "Automatic (%1)").arg(qs(statusInfo(derived).label));
    QAction* a = menu.addAction(automatic);
    a->setObjectName(QStringLiteral("automatic"));
    a->setEnabled(mark.has_value());
    connect(a, &QAction::triggered, this, [this, packageName] {
        controller_.runInBackground(controller_.setStatusOverride(packageName, std::nullopt));
    });
}

void StatusStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::alpha(color_, 0.3), 1));
    p.setBrush(Theme::alpha(color_, 0.07));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
