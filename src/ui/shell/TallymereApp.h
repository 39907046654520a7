#pragma once

#include "ui/reviews/ReviewViews.h"
#include "ui/theme/Theme.h"

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

class DashboardController;
class WindowMemory;

// The desktop's colour scheme (none when it states none) and contrast.
struct DesktopLook {
    std::optional<Theme::Scheme> scheme;
    bool highContrast = false;
};

// The application window; everything below it is built again when the language setting changes.
class TallymereApp : public QMainWindow {
    Q_OBJECT
public:
    explicit TallymereApp(DashboardController& controller, QWidget* parent = nullptr);
    // The screens show the view, period and groups `memory` holds and keep their changes there; they are
    // built in the desktop's look from the start.
    TallymereApp(DashboardController& controller, WindowMemory& memory, DesktopLook desktop = {},
                 QWidget* parent = nullptr);
    ~TallymereApp() override;

    // Before the first show: the window where it was left, moved onto a screen there is now and maximised
    // if it was; from then on its frame is kept too. A window inside another program's leaves it alone.
    void placeAsRemembered();
    // The desktop's look, followed when the appearance setting is "system"; a change builds the screens again
    // in the new look.
    void setSystemAppearance(DesktopLook desktop);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Without `memory`, one of its own that lasts as long as the window.
    TallymereApp(DashboardController& controller, WindowMemory* memory, DesktopLook desktop, QWidget* parent);
    void rebuild();
    // The look the settings and the desktop ask for.
    Theme::Look wantedLook() const;
    void keepGeometry();
    DashboardController& controller_;
    std::unique_ptr<WindowMemory> ownMemory_;
    WindowMemory& memory_;
    bool placed_ = false;
    std::string language_;
    Theme::Look look_;
    DesktopLook desktop_;
    // The review lists' filters and queries last while the app runs, across language switches and sign-ins.
    ReviewViews reviewViews_;
};
