#include "store/Settings.h"

#include <gtest/gtest.h>

namespace {
using Buckets = std::vector<std::string>;
}

TEST(Settings, ReadingRules) {
    struct Case {
        const char* json;
        Buckets buckets;
        OrderedMap<AppStatus> overrides;
        bool readConsole, notifications;
        const char* language;
    };
    const Case cases[] = {
        {R"({"bucket":" pubsite_prod_123 "})", {"pubsite_prod_123"}, {}, true, true, "system"},
        {R"({"buckets":["a","a ","",7],"bucket":"a"})", {"a", "a", "7"}, {}, true, true, "system"},
        {R"({"buckets":["b"],"bucket":"a"})", {"b", "a"}, {}, true, true, "system"},
        {R"({"buckets":null,"bucket":null})", {}, {}, true, true, "system"},
        {R"({"overrides":{"com.example.notes":"rejected","com.example.old":"gone","x":3}})",
         {},
         {{"com.example.notes", AppStatus::rejected}},
         true,
         true,
         "system"},
        {R"({"readConsole":false})", {}, {}, false, true, "system"},
        {R"({"notifications":false,"language":"tr"})", {}, {}, true, false, "tr"},
        {R"({"language":"de","readConsole":null})", {}, {}, true, true, "de"},
        {R"({"readConsole":"no","language":5})", {}, {}, true, true, "system"},
        {"[1]", {}, {}, true, true, "system"},
        {"not json", {}, {}, true, true, "system"},
    };
    for (const auto& c : cases) {
        const Settings s = Settings::fromJson(c.json);
        EXPECT_EQ(s.buckets, c.buckets) << c.json;
        EXPECT_EQ(s.overrides, c.overrides) << c.json;
        EXPECT_EQ(s.readConsole, c.readConsole) << c.json;
        EXPECT_EQ(s.notifications, c.notifications) << c.json;
        EXPECT_EQ(s.language, c.language) << c.json;
    }
}

TEST(Settings, WritesTheCurrentFormOnly) {
    EXPECT_EQ(Settings::fromJson(R"({"bucket":" pubsite_prod_123 "})").toJson(),
              R"({"buckets":["pubsite_prod_123"],"overrides":{},"readConsole":true,"notifications":true,)"
              R"("language":"system"})");
    Settings s;
    s.buckets = {"b1", "b\"2"};
    s.overrides = {{"com.z", AppStatus::rejected}, {"com.a", AppStatus::notLive}};
    s.readConsole = false;
    s.language = "en";
    EXPECT_EQ(s.toJson(), R"({"buckets":["b1","b\"2"],"overrides":{"com.z":"rejected","com.a":"notLive"},)"
                          R"("readConsole":false,"notifications":true,"language":"en"})");
    EXPECT_EQ(Settings::fromJson(s.toJson()), s);
}

TEST(Settings, CopyWithChangesOnlyWhatIsGiven) {
    Settings s;
    s.buckets = {"b"};
    const Settings c = s.copyWith({.notifications = false});
    EXPECT_EQ(c.buckets, Buckets{"b"});
    EXPECT_FALSE(c.notifications);
    EXPECT_TRUE(c.readConsole);
    EXPECT_EQ(s.copyWith({.buckets = Buckets{}}).buckets, Buckets{});
}
