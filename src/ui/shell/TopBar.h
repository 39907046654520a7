#pragma once

#include "present/Range.h"
#include "state/DashboardState.h"

#include <QWidget>

enum class Icon : char16_t;
enum class Shortcut;
class AppIcon;
class QLabel;
class QToolButton;
class SegmentedControl;
class Spinner;
class ErrorsDialog;

// The bar over the page: what is shown, the period, failed sources, last update and the actions.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent = nullptr);
    // `openApp` is the app whose page is shown, or null on the overview; `title`, when given, names a page of
    // its own instead, whose figures have no period.
    void showState(const AppData* openApp, const DashboardState& state, Range period,
                   const QString& title = {});

    // While an export runs, its button waits and cannot start another.
    void setExporting(bool exporting);

    // Opens the dialog of failed sources over the window.
    ErrorsDialog* showErrors(const std::vector<SourceFailure>& errors);

signals:
    void periodChosen(Range period);
    void refreshRequested();
    void exportRequested();
    void settingsRequested();
    void shortcutsRequested();

private:
    QToolButton* button(Icon icon, const QString& tooltip);
    // The keys of `shortcut` press `b` while it can be pressed; the first is named in its tooltip.
    void addKeys(QToolButton* b, Shortcut shortcut);

    AppIcon* icon_;
    QLabel* title_;
    QLabel* subtitle_;
    SegmentedControl* periods_;
    QToolButton* errors_;
    QLabel* updated_;
    QToolButton* refresh_;
    Spinner* spinner_;
    QToolButton* export_;
    Spinner* exportSpinner_;
    std::vector<SourceFailure> shownErrors_;
};
