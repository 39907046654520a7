#pragma once

#include "store/LocalFiles.h"
#include "store/SavedWindow.h"

#include <QTimer>
#include <optional>

// The window as it was last left, read from `window.json` at start and written a moment after it changes,
// so that a drag or a resize writes once when it ends rather than on every step.
class WindowMemory {
public:
    static constexpr int kDelayMs = 500;
    static inline const QString kFile = QStringLiteral("window.json");

    // Kept while the app runs only: nothing is read or written.
    WindowMemory();
    // A file that cannot be used is kept aside as `window.json.damaged` and the defaults taken.
    explicit WindowMemory(LocalFiles files, int delayMs = kDelayMs);
    // Writes a change still waiting for its moment, and nothing else.
    ~WindowMemory();
    WindowMemory(const WindowMemory&) = delete;
    WindowMemory& operator=(const WindowMemory&) = delete;

    const SavedWindow& saved() const { return state_; }
    void keepGeometry(QRect normal, bool maximized);
    void keepCardsView(bool cards);
    void keepPeriodDays(int days);
    void keepCollapsed(std::set<AppStatus> collapsed);
    // Writes a waiting change now.
    void flush();

private:
    void change(SavedWindow next);

    std::optional<LocalFiles> files_;
    SavedWindow state_;
    SavedWindow written_;
    // Set when a damaged file could not be moved aside: writing would replace what it held.
    bool readOnly_ = false;
    QTimer timer_;
};
