#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AppStoreSection;
class BucketEditor;
class DashboardController;
class SavedRepliesEditor;
class SegmentedControl;
class Switch;

// Everything the user can change after set-up, as a page over the shell. Each control calls one command of
// the controller and shows what the state says; the page keeps no settings of its own.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(DashboardController& controller, QWidget* parent = nullptr);

signals:
    // The back button, or leaving the session.
    void closeRequested();
    // A command that failed, for the foot of the window.
    void messageRaised(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* titleBar();
    QWidget* body();
    Switch* switchRow(const QString& title, const QString& explanation, QWidget* parent, const char* name);
    QWidget* accountSection();
    QWidget* aboutSection();
    void showState();
    // Runs a command; a failure is raised as a message and the controls show the state again.
    void run(QCoro::Task<> command);
    void commandFailed(const QString& message);
    // Closes the page, then leaves the session with the command.
    void leave(QCoro::Task<> command);

    DashboardController& controller_;
    SegmentedControl* languages_;
    SegmentedControl* appearances_;
    BucketEditor* buckets_;
    SavedRepliesEditor* replies_;
    AppStoreSection* appStore_;
    Switch* readConsole_;
    Switch* notifications_;
};
