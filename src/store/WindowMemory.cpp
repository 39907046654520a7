/*
 * Holds the window's remembered state in memory and saves it to disk after a pause in changes.
 * Each keep method copies the current state, alters its part and hands the copy to `change`, which
 * starts the timer; `flush` then writes if the state differs from what was last written. Reading
 * happens once, in the constructor that takes files.
 */
#include "store/WindowMemory.h"

#include <QtDebug>

// Without files nothing is read or written; the state lives only as long as the object.
WindowMemory::WindowMemory() = default;

WindowMemory::WindowMemory(LocalFiles files, int delayMs) : files_(std::move(files)) {
    timer_.setSingleShot(true);
    timer_.setInterval(delayMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { flush(); });
    std::optional<std::string> text;
    bool unreadable = false;
    try {
        text = files_->tryReadNow(kFile);
    } catch (const FileError& e) {
        qWarning("Cannot read the window's state: %s", e.what());
        unreadable = true;
    }
    std::optional<SavedWindow> read = text ? SavedWindow::parse(*text) : std::nullopt;
    // A missing text that raised no error is not damage: the defaults are used and nothing is set
    // aside.
    if (unreadable || (text && !read)) {
        const QString path = files_->path(kFile);
        try {
            files_->setAsideNow(kFile);
            qWarning(
                "The window's state in '%s' cannot be used: the window starts as on a first run, and the "
                "file is kept as %s.damaged.",
                qUtf8Printable(path), qUtf8Printable(kFile));
        } catch (const FileError& e) {
            qWarning(
                "The window's state in '%s' cannot be used, nor kept aside (%s): the window starts as on a "
                "first run and keeps its state unsaved.",
                qUtf8Printable(path), e.what());
            // The unusable file is still in place, so saving would overwrite it.
            readOnly_ = true;
        }
    }
    // Both start equal, so nothing is written until something changes.
    state_ = written_ = read.value_or(SavedWindow{});
}

WindowMemory::~WindowMemory() {
    // Saves a change whose delay has not run out yet.
    flush();
}

void WindowMemory::keepGeometry(QRect normal, bool maximized) {
    SavedWindow next = state_;
    next.geometry = normal;
    next.maximized = maximized;
    change(std::move(next));
}

void WindowMemory::keepCardsView(bool cards) {
    SavedWindow next = state_;
    next.cardsView = cards;
    change(std::move(next));
}

void WindowMemory::keepPeriodDays(int days) {
    SavedWindow next = state_;
    next.periodDays = days;
    change(std::move(next));
}

void WindowMemory::keepCollapsed(std::set<AppStatus> collapsed) {
    SavedWindow next = state_;
    next.collapsed = std::move(collapsed);
    change(std::move(next));
}

void WindowMemory::change(SavedWindow next) {
    if (next == state_) return;
    state_ = std::move(next);
    // With a delay of 500 ms, changes at 0 and 300 ms give one write, at 800 ms.
    if (files_ && !readOnly_) timer_.start(); // again from the start: the last change of a drag counts
}

void WindowMemory::flush() {
    timer_.stop();
    if (!files_ || readOnly_ || state_ == written_) return;
    try {
        files_->writeNow(kFile, state_.toJson());
        // Reached only when the write did not throw, so a failed state still counts as unsaved.
        written_ = state_;
    } catch (const FileError& e) {
        // Only how the window looked is lost; the next change tries again.
        qWarning("Cannot save the window's state: %s", e.what());
    }
}
