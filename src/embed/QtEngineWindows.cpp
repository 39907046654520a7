#include "embed/QtEngine.h"

#include "platform/TextScale.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {
// Calls back once the widget has been painted, from the event loop, once the paint is done.
class FrameWatcher : public QObject {
public:
    explicit FrameWatcher(QWidget& widget) { widget.installEventFilter(this); }
    std::function<void()> done;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && done) QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

private:
    void fire() {
        if (!done) return;
        std::function<void()> callback = std::move(done);
        done = nullptr;
        callback();
    }
};

// The application's widget as a child window of the host's: frameless, re-parented by the host.
class QtView : public EmbeddedView {
public:
    QtView(QWidget& widget, int width, int height) : widget_(widget), frames_(widget) {
        widget_.setWindowFlags(Qt::FramelessWindowHint);
        widget_.resize(width, height);
        // The native window exists from here on; made a child so that the host can re-parent it.
        window_ = reinterpret_cast<HWND>(widget_.winId());
        const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
        SetWindowLongPtrW(window_, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
        widget_.show();
    }

    HWND window() const override { return window_; }

    bool handleMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) override {
        // Qt's own windows receive their messages from the host's loop; the top level needs nothing from it.
        return false;
    }

    void onNextFrame(std::function<void()> done) override { frames_.done = std::move(done); }

    // Qt paints only windows that are on screen, and the host shows its window only after the first frame:
    // the frame is drawn off screen, which paints every widget once.
    void forceRedraw() override {
        if (widget_.windowHandle() && widget_.windowHandle()->isExposed())
            widget_.repaint();
        else
            widget_.grab();
    }

private:
    QWidget& widget_;
    FrameWatcher frames_;
    HWND window_ = nullptr;
};

class QtEngine : public EmbeddedEngine {
public:
    QtEngine() {
        // Qt keeps references to argc and argv for the life of the application.
        argv_.push_back(program_.data());
        argc_ = static_cast<int>(argv_.size());
        application_ = makeApplication(argc_, argv_.data());
    }

    ~QtEngine() override {
        app_.reset();
        application_.reset();
    }

    bool start(const StartApp& start) {
        app_ = start();
        return app_ != nullptr;
    }

    std::unique_ptr<EmbeddedView> createView(int width, int height) override {
        return std::make_unique<QtView>(app_->window(), width, height);
    }

    // Qt reads the system's fonts once; setting the application font again makes every widget resolve and
    // lay out its font anew.
    void reloadFonts() override { QApplication::setFont(QApplication::font()); }

private:
    std::string program_ = "Tallymere";
    std::vector<char*> argv_;
    int argc_ = 0;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<EmbeddedApp> app_;
};
} // namespace

std::unique_ptr<EmbeddedEngine> startQtEngine(StartApp start) {
    auto engine = std::make_unique<QtEngine>();
    if (!engine->start(start)) return nullptr;
    return engine;
}

void raiseHostWindow(QWidget& widget) {
    const HWND top = GetAncestor(reinterpret_cast<HWND>(widget.winId()), GA_ROOT);
    if (!top) return;
    if (IsIconic(top)) ShowWindow(top, SW_RESTORE);
    SetForegroundWindow(top);
}
