#include "store/SavedWindow.h"

#include <gtest/gtest.h>

namespace {
using Statuses = std::set<AppStatus>;
const Statuses kDefaultCollapsed{AppStatus::draft, AppStatus::unknown};
} // namespace

TEST(SavedWindow, WritesItsMembersInOrderAndReadsThemBack) {
    SavedWindow w;
    w.geometry = QRect(-1280, 40, 1000, 700);
    w.maximized = true;
    w.cardsView = false;
    w.periodDays = 90;
    w.collapsed = {AppStatus::unknown, AppStatus::live};
    EXPECT_EQ(w.toJson(), R"({"geometry":{"x":-1280,"y":40,"width":1000,"height":700},"maximized":true,)"
                          R"("view":"table","period":90,"collapsed":["live","unknown"]})");
    EXPECT_EQ(SavedWindow::parse(w.toJson()), w);
    // A first run has no frame to keep: the desktop places the window.
    EXPECT_EQ(SavedWindow{}.toJson(),
              R"({"maximized":false,"view":"cards","period":28,"collapsed":["draft","unknown"]})");
    EXPECT_EQ(SavedWindow::parse(SavedWindow{}.toJson()), SavedWindow{});
}

TEST(SavedWindow, MissingMembersTakeTheirDefaultsAndUnknownOnesAreIgnored) {
    struct Case {
        const char* json;
        std::optional<QRect> geometry;
        bool maximized, cards;
        int period;
        Statuses collapsed;
    };
    const Case cases[] = {
        {"{}", std::nullopt, false, true, 28, kDefaultCollapsed},
        {R"({"geometry":null,"maximized":null,"view":null,"period":null,"collapsed":null})", std::nullopt,
         false, true, 28, kDefaultCollapsed},
        {R"({"period":7,"theme":{"dark":true},"zoom":1.5})", std::nullopt, false, true, 7, kDefaultCollapsed},
        {R"({"geometry":{"x":0,"y":-20,"width":960,"height":600,"screen":"HDMI-1"}})",
         QRect(0, -20, 960, 600), false, true, 28, kDefaultCollapsed},
        {R"({"view":"table","maximized":true})", std::nullopt, true, false, 28, kDefaultCollapsed},
        // Every group open is a choice of its own, not a missing one.
        {R"({"collapsed":[]})", std::nullopt, false, true, 28, {}},
        // A state only a newer version has names no group here.
        {R"({"collapsed":["live","archived","live"]})", std::nullopt, false, true, 28, {AppStatus::live}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<SavedWindow> w = SavedWindow::parse(c.json);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->geometry, c.geometry);
        EXPECT_EQ(w->maximized, c.maximized);
        EXPECT_EQ(w->cardsView, c.cards);
        EXPECT_EQ(w->periodDays, c.period);
        EXPECT_EQ(w->collapsed, c.collapsed);
    }
}

TEST(SavedWindow, TextsThatAreNoWindowStateReadAsNothing) {
    const char* const cases[] = {
        "",
        "not json",
        R"({"period":28)",
        "[1]",
        R"("cards")",
        R"({"maximized":1})",
        R"({"maximized":"true"})",
        R"({"view":"grid"})",
        R"({"view":7})",
        R"({"period":30})",
        R"({"period":"28"})",
        R"({"period":28.5})",
        R"({"period":-7})",
        R"({"geometry":[0,0,800,600]})",
        R"({"geometry":{"x":0,"y":0,"width":800}})",
        R"({"geometry":{"x":"0","y":0,"width":800,"height":600}})",
        R"({"geometry":{"x":0,"y":0,"width":800.5,"height":600}})",
        R"({"geometry":{"x":0,"y":0,"width":0,"height":600}})",
        R"({"geometry":{"x":0,"y":0,"width":800,"height":-600}})",
        R"({"geometry":{"x":0,"y":0,"width":800,"height":5000000}})",
        R"({"geometry":{"x":-2000000,"y":0,"width":800,"height":600}})",
        R"({"geometry":{"x":0,"y":99999999999,"width":800,"height":600}})",
        R"({"geometry":{"x":0,"y":0,"width":800,"height":null}})",
        R"({"collapsed":"draft"})",
        R"({"collapsed":["draft",3]})",
    };
    for (const char* text : cases)
        EXPECT_EQ(SavedWindow::parse(text), std::nullopt) << text;
}
