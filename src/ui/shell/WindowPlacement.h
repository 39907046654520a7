#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where a window goes on the screens there are now, given where it was left.
struct WindowPlacement {
    QRect normal; // when not maximised: the frame's top left corner, the size inside it
    bool maximized = false;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;

    // Of a screen it overlaps less than this it counts as off screen: too little to grab and drag back.
    static constexpr int kVisibleWidth = 120;
    static constexpr int kVisibleHeight = 80;

    // Onto the screen that shows most of it, or centred on the first screen (the primary) when none shows
    // enough; shrunk to that screen's free area but never below `minimum`, its top edge on the screen. A
    // maximised window is maximised on that screen.
    static WindowPlacement fit(WindowPlacement saved, const QList<QRect>& available, QSize minimum = {});

    // The free areas of the screens now, the primary screen's first.
    static QList<QRect> screenAreas();
};
