/*
 * Runs the wizard by deriving what is visible from two things: the controller's phase and the step
 * the user has reached. Both `stateChanged` and `goTo` end in `showState`, which updates the
 * footer and the error box and calls `showPage` when the page or phase differs from the one on
 * screen. `showPage` builds a fresh page and gives it callbacks, through which its buttons start
 * work in the controller. A chosen or dropped JSON file goes to the controller's
 * `importClientFile`.
 */
#include "ui/setup/SetupScreen.h"

#include "state/DashboardController.h"
#include "ui/setup/SetupPages.h"
#include "ui/setup/SetupRail.h"
#include "ui/setup/WizardParts.h"
#include "ui/theme/Icons.h"
#include "ui/theme/Text.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/FileDialog.h"
#include "ui/widgets/FootMessage.h"
#include "ui/widgets/TextLabel.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shared by the page and the error box, so that both have the same greatest width.
constexpr int kPageWidth = 720;

// The one local JSON file being dragged, or an empty path.
QString droppedJson(const QMimeData* mime) {
    // Exactly one URL is accepted, so dragging two files gives an empty path. The suffix test
    // ignores case and looks at the name alone; the content is not read here.
    if (!mime || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().front();
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return {};
    return url.toLocalFile();
}
} // namespace

SetupScreen::SetupScreen(DashboardController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("setupScreen"));
    setAcceptDrops(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new SetupRail(controller_, this);
    connect(rail_, &SetupRail::pageChosen, this, &SetupScreen::goTo);
    row->addWidget(rail_);
    row->addWidget(divider(true, this));

    auto* area = new QVBoxLayout;
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("setupPageArea"));
    scroll_->setAccessibleName(tr2("Kurulum", "Setup"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->addWidget(scroll_, 1);

    auto* messageBox = new QWidget(this);
    // The error slot sits between the scroll area and the footer, so a message stays in view
    // however far the page is scrolled.
    messageSlot_ = new QVBoxLayout(messageBox);
    messageSlot_->setContentsMargins(40, 0, 40, 12);
    area->addWidget(messageBox);

    footer_ = new QWidget(this);
    footer_->setObjectName(QStringLiteral("setupFooter"));
    auto* foot = new QHBoxLayout(footer_);
    foot->setContentsMargins(40, 12, 40, 20);
    back_ = WizardParts::button(tr2("Geri", "Back"), WizardParts::ButtonKind::text, footer_);
    back_->setObjectName(QStringLiteral("setupBack"));
    back_->setIcon(Icons::icon(Icon::arrowBack, 16, Theme::grey));
    connect(back_, &QPushButton::clicked, this, [this] { goTo(step_ - 1); });
    foot->addWidget(back_);
    foot->addStretch();
    stepText_ = textLabel({}, 13, Theme::grey, QFont::Normal, footer_);
    stepText_->setObjectName(QStringLiteral("setupStepText"));
    foot->addWidget(stepText_);
    foot->addSpacing(16);
    forward_ = WizardParts::button({}, WizardParts::ButtonKind::filled, footer_);
    forward_->setObjectName(QStringLiteral("setupForward"));
    connect(forward_, &QPushButton::clicked, this, [this] { goTo(step_ + 1); });
    foot->addWidget(forward_);
    area->addWidget(footer_);
    row->addLayout(area, 1);

    snack_ = new FootMessage(this);

    connect(&controller_, &DashboardController::stateChanged, this, &SetupScreen::showState);
    // The signal reports later changes only, so the present state is shown by hand. This must come
    // last, because `showState` uses the rail, scroll area, message slot and footer built above.
    showState();
}

void SetupScreen::showState() {
    const DashboardState& s = controller_.state();
    const bool choosing = s.phase == Phase::needsClient;
    // Outside `needsClient` the sign-in page is shown and `step_` is left alone, so a return to
    // that phase reopens the step the user left.
    const int page = choosing ? step_ : 5;
    footer_->setVisible(choosing);
    back_->setVisible(step_ > 0);
    stepText_->setText(tr2("Adım %1 / 5", "Step %1 of 5").arg(step_));
    // Step 4 has no forward button, because the sign-in page is reached by a change of phase and
    // not by stepping.
    forward_->setVisible(step_ < 4);
    forward_->setText(step_ == 0 ? tr2("Başlayalım", "Let's start") : tr2("İleri", "Next"));
    // Rebuilding on every state change would throw away the focus and scroll position. The phase
    // counts too, since page 5 looks different while signing in. The footer is set up before this
    // call because `showPage` checks its visibility to place the focus.
    if (page != shownPage_ || s.phase != shownPhase_) showPage(page, s.phase);

    if (message_) {
        message_->deleteLater();
        message_ = nullptr;
    }
    // The box is rebuilt on each call, so a message that has left the state also leaves the
    // screen.
    if (s.message) {
        message_ = new ErrorBox(qs(*s.message), this);
        message_->setObjectName(QStringLiteral("setupError"));
        message_->setMaximumWidth(kPageWidth);
        messageSlot_->addWidget(message_, 0, Qt::AlignHCenter);
    }
}

// Ignored outside `needsClient`, where the phase decides the page. The clamp keeps the step within
// 0 to 4, so going back from 0 stays at 0. It goes through `showState` so that the footer changes
// with the page.
void SetupScreen::goTo(int step) {
    if (controller_.state().phase != Phase::needsClient) return;
    step_ = std::clamp(step, 0, 4);
    showState();
}

void SetupScreen::showPage(int page, Phase phase) {
    // False for the first page, when `shownPage_` is still -1, and for a change of phase on the
    // same page; neither is animated.
    const bool moved = shownPage_ >= 0 && page != shownPage_;
    shownPage_ = page;
    shownPhase_ = phase;
    rail_->showPage(page, phase == Phase::needsClient);

    // The callbacks capture this screen and `ticked` points to its member. Both stay valid for the
    // page's life, because the page ends up inside `scroll_`, a child of the screen.
    SetupPageContext context{
        .cloudConsole = qs(controller_.endpoints().cloudConsole),
        .copied =
            [this](const QString& value) {
                snack_->showText(tr2("Kopyalandı: %1", "Copied: %1").arg(value), 1000);
            },
        .ticked = &ticked_,
        .chooseClientFile = [this] { chooseClientFile(); },
        .signIn = [this] { controller_.runInBackground(controller_.signIn()); },
        .cancelSignIn = [this] { controller_.cancelSignIn(); },
        .useAnotherClient = [this] { controller_.runInBackground(controller_.resetClient()); },
    };
    QWidget* content = setupPage(page, phase, context);
    content->setMaximumWidth(kPageWidth);
    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(40, 40, 40, 24);
    // Centred by the stretches on either side, which only take what the page leaves above its width.
    centre->addStretch(1);
    // The large stretch factor gives the page nearly all the width until it reaches its maximum.
    // In a viewport 1000 wide, 920 remain inside the margins: 720 for the page and 100 on each
    // side.
    centre->addWidget(content, 1000, Qt::AlignTop);
    centre->addStretch(1);
    holder->setObjectName(QStringLiteral("setupPage%1").arg(page));
    // The old page goes with the scroll area's replacement.
    scroll_->setWidget(holder);
    page_ = holder;

    // The focus goes to the page's `firstAction`, else to an enabled sign-in button, else to the
    // forward button. The last test uses `isHidden` rather than `isVisible`, since the first page
    // is built in the constructor, before the screen itself is visible.
    if (QWidget* first = holder->findChild<QWidget*>(QStringLiteral("firstAction")))
        first->setFocus(Qt::OtherFocusReason);
    else if (auto* b = holder->findChild<QPushButton*>(QStringLiteral("signInButton")); b && b->isEnabled())
        b->setFocus(Qt::OtherFocusReason);
    else if (!footer_->isHidden() && !forward_->isHidden())
        forward_->setFocus(Qt::OtherFocusReason);

    if (!moved) return;
    // The new page fades in while sliding in from slightly to the right.
    auto* fade = new QGraphicsOpacityEffect(holder);
    holder->setGraphicsEffect(fade);
    // Owned by the page, so replacing the page during the animation ends the animation too.
    auto* group = new QParallelAnimationGroup(holder);
    auto* opacity = new QPropertyAnimation(fade, "opacity", group);
    opacity->setDuration(220);
    opacity->setStartValue(0.0);
    opacity->setEndValue(1.0);
    // Moves the content inside the holder, because the holder's own position is managed by the
    // scroll area.
    auto* slide = new QPropertyAnimation(content, "pos", group);
    slide->setDuration(220);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // Removing the effect, which also deletes it, lets the page paint directly again instead of
    // through an off-screen image.
    connect(group, &QAbstractAnimation::finished, holder, [holder] { holder->setGraphicsEffect(nullptr); });
    // Waits for the event loop so that the layout can place the content first; its final position
    // is needed for both ends of the slide. With the holder as context, the call is dropped if the
    // page is gone by then.
    QTimer::singleShot(0, holder, [group, slide, content] {
        slide->setStartValue(content->pos() + QPoint(24, 0));
        slide->setEndValue(content->pos());
        group->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void SetupScreen::chooseClientFile() {
    // Window-modal and not waited in, like every file dialog of the app.
    auto* dialog = fileDialog(window(), tr2("JSON dosyasını seç", "Choose the JSON file"),
                              QStringLiteral("clientFileDialog"), QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    // Emitted only when a file is accepted, so cancelling the dialog changes nothing.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { controller_.runInBackground(controller_.importClientFile(path)); });
    dialog->open();
}

void SetupScreen::keyPressEvent(QKeyEvent* e) {
    // Outside dialogs Qt's buttons take only Space; a wizard is walked with Enter as well.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Covers the rail's entries as well as push buttons, as both derive from
        // `QAbstractButton`. With no enabled button in focus, the key goes on to the base class.
        if (auto* b = qobject_cast<QAbstractButton*>(focusWidget()); b && b->isEnabled()) {
            b->animateClick();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void SetupScreen::dragEnterEvent(QDragEnterEvent* e) {
    // Qt delivers the drop only if the drag was accepted here, so other content is refused while
    // still being dragged.
    if (!droppedJson(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void SetupScreen::dropEvent(QDropEvent* e) {
    // The path is read again from the drop itself, since nothing is stored when the drag enters.
    const QString path = droppedJson(e->mimeData());
    if (path.isEmpty()) return;
    e->acceptProposedAction();
    controller_.runInBackground(controller_.importClientFile(path));
}
