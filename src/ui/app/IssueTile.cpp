#include "ui/app/IssueTile.h"

#include "present/format.h"
#include "state/DashboardController.h"
#include "ui/app/SampleReportDialog.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Attempt.h"
#include "ui/widgets/ElidedText.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr int kPadX = 12, kPadY = 10, kIcon = 22, kGap = 14, kChevron = 20;

QFont titleFont() {
    return Theme::font(13, QFont::Medium);
}
QFont subtitleFont() {
    return Theme::font(12);
}
} // namespace

IssueTile::IssueTile(DashboardController& controller, std::string packageName, ErrorIssue issue,
                     QWidget* parent)
    : QAbstractButton(parent), controller_(controller), packageName_(std::move(packageName)),
      issue_(std::move(issue)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(qs(issue_.cause));
    setAccessibleDescription(subtitle(issue_));
    connect(this, &QAbstractButton::clicked, this, [this] { showStack(); });
}

bool IssueTile::isAnr(const ErrorIssue& issue) {
    return issue.type == "APPLICATION_NOT_RESPONDING" || issue.type == "ANR";
}

QString IssueTile::subtitle(const ErrorIssue& issue) {
    QStringList parts;
    if (!issue.location.empty()) parts << qs(issue.location);
    parts << tr2("%1 rapor · %2 kullanıcı", "%1 reports · %2 users")
                 .arg(fmtInt(issue.reports), fmtInt(issue.users));
    if (issue.lastSeen) parts << tr2("son: %1", "last: %1").arg(fmtDateTime(issue.lastSeen->toLocal()));
    return parts.join(QStringLiteral("  ·  "));
}

SampleReportDialog* IssueTile::showStack() {
    // The request starts before the dialog shows and is not cancelled when it closes.
    auto* dialog = new SampleReportDialog(qs(issue_.cause), window());
    QCoro::connect(attempt(controller_.sampleReport(packageName_, issue_)), dialog,
                   [dialog](Attempt<std::optional<std::string>> report) {
                       if (report.failed())
                           dialog->showError(qs(report.error));
                       else
                           dialog->showReport(*report.value);
                   });
    dialog->open();
    return dialog;
}

void IssueTile::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

int IssueTile::textWidth(int width) const {
    return std::max(40, width - kPadX * 2 - kIcon - kGap * 2 - kChevron);
}

int IssueTile::heightForWidth(int width) const {
    const int w = textWidth(width);
    const QString title = elidedLines(qs(issue_.cause), titleFont(), w, 2);
    const QFontMetrics tm(titleFont()), sm(subtitleFont());
    const int titleH = tm.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, title).height();
    const int subH = sm.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, subtitle(issue_)).height();
    return kPadY * 2 + std::max(titleH + 4 + subH, kIcon);
}

QSize IssueTile::sizeHint() const {
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

void IssueTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        p.setPen(hasFocus() ? QPen(Theme::alpha(Theme::blue, 0.6), 1) : Qt::NoPen);
        p.setBrush(Theme::raised);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const bool anr = isAnr(issue_);
    Icons::paint(p, QRectF(kPadX, kPadY, kIcon, kIcon), anr ? Icon::hourglassTop : Icon::bugReport,
                 anr ? Theme::amber : Theme::red);

    const int x = kPadX + kIcon + kGap;
    const int w = textWidth(width());
    const QString title = elidedLines(qs(issue_.cause), titleFont(), w, 2);
    p.setFont(titleFont());
    p.setPen(Theme::text);
    const QRect titleBox = p.boundingRect(QRect(x, kPadY, w, 10000), Qt::TextWordWrap, title);
    p.drawText(titleBox, Qt::TextWordWrap, title);
    p.setFont(subtitleFont());
    p.setPen(Theme::grey);
    p.drawText(QRect(x, titleBox.bottom() + 4, w, height()), Qt::TextWordWrap, subtitle(issue_));
    Icons::paint(p, QRectF(width() - kPadX - kChevron, height() / 2.0 - kChevron / 2.0, kChevron, kChevron),
                 Icon::chevronRight, Theme::grey);
}
