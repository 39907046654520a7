/*
 * Builds a tinted card with an icon, a short explanation and an editor for bucket addresses. What
 * the editor saves goes to the controller, and the text of a failed save is passed on through
 * messageRaised; the card does not remove itself afterwards.
 */
#include "ui/overview/InstallsSetupCard.h"

#include "state/DashboardController.h"
#include "ui/settings/BucketEditor.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

InstallsSetupCard::InstallsSetupCard(DashboardController& controller, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icon::download, 28, Theme::blue));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(textLabel(tr2("Yükleme sayılarını bağla", "Connect install numbers"), 15, Theme::text,
                                QFont::Bold, this));
    auto* text =
        textLabel(tr2("Google, yükleme istatistiklerini her geliştirici hesabının kendi rapor deposunda "
                      "tutar. Adresini bir kez yapıştır, gerisi otomatik.",
                      "Google keeps install statistics in each developer account's reports bucket. Paste "
                      "its address once; the rest is automatic."),
                  13, Theme::grey, QFont::Normal, this);
    text->setWordWrap(true);
    column->addWidget(text);
    // The editor starts with an empty list and hands the entered one to the controller, whose
    // answer goes back to it. The callback holds the controller by reference, so the controller
    // must outlive the card.
    auto* editor = new BucketEditor(
        {}, [&controller](std::vector<std::string> list) { return controller.setBuckets(std::move(list)); },
        true, controller.endpoints(), this);
    connect(editor, &BucketEditor::saveFailed, this, &InstallsSetupCard::messageRaised);
    column->addWidget(editor);
    row->addLayout(column, 1);
}

void InstallsSetupCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Over the page's own ground: opaque, the card fills in a fraction of the time.
    p.setPen(QPen(Theme::over(Theme::blue, 0.35, Theme::background), 1));
    p.setBrush(Theme::over(Theme::blue, 0.07, Theme::background));
    // Half a pixel in on each side puts the 1 pixel outline on whole pixels; drawn on the bare
    // edge, half of it would fall outside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
