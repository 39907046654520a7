#include "ui/setup/SetupScreen.h"

#include "state/DashboardController.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

SetupScreen::SetupScreen(DashboardController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), step_(new QLabel(this)), message_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* title = new QLabel(QStringLiteral("Tallymere"), this);
    title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 600;"));
    for (QLabel* l : {title, step_, message_}) {
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        layout->addWidget(l);
    }
    step_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(Theme::grey.name()));
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::red.name()));
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addStretch();
    connect(&controller_, &DashboardController::stateChanged, this, &SetupScreen::showState);
    showState();
}

void SetupScreen::showState() {
    const auto& s = controller_.state();
    switch (s.phase) {
    case Phase::needsClient:
        step_->setText(tr2("Google Cloud'dan indirilen OAuth istemci dosyası gerekiyor.",
                           "An OAuth client file downloaded from Google Cloud is needed."));
        break;
    case Phase::signingIn:
        step_->setText(
            tr2("Tarayıcıda Google ile giriş yapılıyor…", "Signing in with Google in the browser…"));
        break;
    default:
        step_->setText(tr2("Google hesabınla giriş yap.", "Sign in with your Google account."));
    }
    message_->setText(s.message ? qs(*s.message) : QString());
    message_->setVisible(s.message.has_value());
}
