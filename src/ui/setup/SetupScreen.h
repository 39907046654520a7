/*
 * Declares the wizard widget, which shows one of five steps while the controller's phase is
 * `needsClient` and the sign-in page in other phases.
 */
#pragma once

#include "state/Phase.h"

#include <QWidget>
#include <bitset>

class DashboardController;
class FootMessage;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SetupRail;

// The set-up wizard: walks a new user through their own Google OAuth client, then signs them in.
class SetupScreen : public QWidget {
    Q_OBJECT
public:
    explicit SetupScreen(DashboardController& controller, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void showState();
    void goTo(int step);
    void showPage(int page, Phase phase);
    void chooseClientFile();

    DashboardController& controller_;
    // The step last reached, 0 to 4; page 5 is never stored here.
    int step_ = 0;
    std::bitset<4> ticked_;
    // Page and phase now on screen, compared to avoid needless rebuilds; -1 means none yet.
    int shownPage_ = -1;
    Phase shownPhase_ = Phase::starting;

    SetupRail* rail_;
    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    QVBoxLayout* messageSlot_;
    QWidget* message_ = nullptr;
    QWidget* footer_;
    QPushButton* back_;
    QLabel* stepText_;
    QPushButton* forward_;
    FootMessage* snack_;
};
