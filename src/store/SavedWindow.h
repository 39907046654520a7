#pragma once

#include "core/Records.h"

#include <QRect>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// How the window was left, kept in `window.json`: its frame and what its screens showed.
struct SavedWindow {
    // Coordinates and sizes beyond these are no screen's: the file that holds them is damaged.
    static constexpr int kMaxCoordinate = 100000;
    static constexpr int kMaxSize = 100000;

    // The window when not maximised: its frame's top left corner and the size inside the frame; none lets
    // the desktop place it.
    std::optional<QRect> geometry;
    bool maximized = false;
    bool cardsView = true;
    int periodDays = 28;
    std::set<AppStatus> collapsed{AppStatus::draft, AppStatus::unknown};

    std::string toJson() const;
    // None when the text is not such an object: not JSON, a member of the wrong kind or out of range.
    // Missing members take their defaults, unknown ones are ignored.
    static std::optional<SavedWindow> parse(std::string_view text);

    friend bool operator==(const SavedWindow&, const SavedWindow&) = default;
};
