/*
 * Checks WindowPlacement::fit by table: each row gives a saved window rectangle, the screens
 * present now and the placement expected back. The rows cover windows still in reach, out of
 * reach, too large for their screen, maximised, or lying across two screens. One loop runs them
 * all against the same minimum size and compares the results as text.
 */
#include "ui/shell/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {
const QRect kPrimary(0, 0, 1920, 1040); // 1920 × 1080 less a panel of 40
const QRect kLeft(-1280, 0, 1280, 984); // a smaller screen to the left of it
const QRect kSmall(0, 0, 1366, 728);
const QSize kMinimum(960, 600);

// Flattens a placement to a line such as "100,80 1280x820 maximised", so a failed comparison
// prints both rectangles readably.
std::string text(const WindowPlacement& p) {
    const QRect& r = p.normal;
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + (p.maximized ? " maximised" : "");
}
} // namespace

TEST(WindowPlacement, AWindowIsKeptWhereItCanBeSeenAndBroughtBackWhereItCannot) {
    struct Case {
        const char* name;
        WindowPlacement saved;
        QList<QRect> screens;
        WindowPlacement placed;
    };
    // A window brought back is centred: 1200x800 on the primary lands at (1920-1200)/2 = 360 and
    // (1040-800)/2 = 120. With 420 pixels of width showing it stays put, with 80 it does not. The
    // minimum size beats the screen size, so an 800 wide screen still gets a 960 wide window.
    const Case cases[] = {
        {"on the screen", {{100, 80, 1280, 820}}, {kPrimary}, {{100, 80, 1280, 820}}},
        {"off every screen, on a monitor unplugged",
         {{2200, 100, 1200, 800}},
         {kPrimary},
         {{360, 120, 1200, 800}}},
        {"partly past the right edge, enough of it on screen",
         {{1500, 200, 1200, 800}},
         {kPrimary},
         {{1500, 200, 1200, 800}}},
        {"only a sliver on screen", {{1840, 200, 1200, 800}}, {kPrimary}, {{360, 120, 1200, 800}}},
        {"its title bar above the screen", {{100, -300, 1280, 820}}, {kPrimary}, {{100, 0, 1280, 820}}},
        {"larger than a smaller screen now", {{50, 40, 1900, 1000}}, {kSmall}, {{0, 0, 1366, 728}}},
        {"wider than the screen only", {{200, 30, 2400, 700}}, {kPrimary}, {{0, 30, 1920, 700}}},
        {"off screen and larger than it", {{3000, 1200, 2500, 1400}}, {kSmall}, {{0, 0, 1366, 728}}},
        {"a screen smaller than the window can be",
         {{100, 50, 1000, 700}},
         {{0, 0, 800, 800}},
         {{0, 50, 960, 700}}},
        {"maximised, on its screen", {{100, 80, 1280, 820}, true}, {kPrimary}, {{100, 80, 1280, 820}, true}},
        {"maximised on a screen unplugged",
         {{-1200, 50, 1000, 700}, true},
         {kPrimary},
         {{460, 170, 1000, 700}, true}},
        {"on the screen to the left", {{-1200, 50, 1000, 700}}, {kPrimary, kLeft}, {{-1200, 50, 1000, 700}}},
        {"maximised on the screen to the left",
         {{-1200, 50, 1000, 700}, true},
         {kPrimary, kLeft},
         {{-1200, 50, 1000, 700}, true}},
        {"across both, mostly on the left one",
         {{-1100, 100, 1400, 1000}},
         {kPrimary, kLeft},
         {{-1280, 0, 1280, 984}}},
        {"across both, mostly on the primary",
         {{-200, 100, 1000, 700}},
         {kPrimary, kLeft},
         {{-200, 100, 1000, 700}}},
        {"left of the screen to the left",
         {{-3000, 50, 1000, 700}},
         {kPrimary, kLeft},
         {{460, 170, 1000, 700}}},
    };
    // EXPECT_EQ doesn't stop the loop, so a run reports each failing row by its name.
    for (const Case& c : cases)
        EXPECT_EQ(text(WindowPlacement::fit(c.saved, c.screens, kMinimum)), text(c.placed)) << c.name;
}
