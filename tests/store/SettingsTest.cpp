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
              R"("language":"system","replies":[],"appearance":"system"})");
    Settings s;
    s.buckets = {"b1", "b\"2"};
    s.overrides = {{"com.z", AppStatus::rejected}, {"com.a", AppStatus::notLive}};
    s.readConsole = false;
    s.language = "en";
    s.appearance = "light";
    EXPECT_EQ(s.toJson(), R"({"buckets":["b1","b\"2"],"overrides":{"com.z":"rejected","com.a":"notLive"},)"
                          R"("readConsole":false,"notifications":true,"language":"en","replies":[],)"
                          R"("appearance":"light"})");
    EXPECT_EQ(Settings::fromJson(s.toJson()), s);
}

TEST(Settings, AppearanceIsReadAsTextWithTheSystemByDefault) {
    const struct {
        const char* json;
        const char* appearance;
    } cases[] = {{"{}", "system"},
                 {R"({"appearance":null})", "system"},
                 {R"({"appearance":"dark"})", "dark"},
                 {R"({"appearance":"light"})", "light"},
                 {R"({"appearance":7})", "system"},
                 {R"({"appearance":"sepia"})", "sepia"}}; // a later version's, followed as the system
    for (const auto& c : cases)
        EXPECT_EQ(Settings::fromJson(c.json).appearance, c.appearance) << c.json;
}

TEST(Settings, SavedRepliesAreReadAsTypedInTheirOrder) {
    struct Case {
        const char* json;
        std::vector<std::string> replies;
    };
    const Case cases[] = {
        {R"({})", {}},
        {R"({"replies":null})", {}},
        {R"({"replies":"Thanks!"})", {}},
        {R"({"replies":["Thanks, {author}!","Fixed in {app} 2.1."]})",
         {"Thanks, {author}!", "Fixed in {app} 2.1."}},
        {R"({"replies":[" Hi  there \n","Bye"]})", {" Hi  there \n", "Bye"}},
        {R"({"replies":["", "  ", "\n\t", "a"]})", {"a"}},
        {R"({"replies":[7, null, true, ["x"], {"t":"x"}, "kept"]})", {"kept"}},
        {R"({"replies":["b","a","b"]})", {"b", "a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Settings::fromJson(c.json).replies, c.replies) << c.json;

    Settings s;
    s.replies = {"Teşekkürler {author} \"❤\"", "Line one\nline two"};
    EXPECT_EQ(
        s.toJson(),
        R"({"buckets":[],"overrides":{},"readConsole":true,"notifications":true,)"
        R"("language":"system","replies":["Teşekkürler {author} \"❤\"","Line one\nline two"],"appearance":"system"})");
    EXPECT_EQ(Settings::fromJson(s.toJson()), s);
}

TEST(Settings, MembersOfANewerVersionAreWrittenBackUnchangedAfterOurs) {
    struct Case {
        const char* json;
        const char* written;
    };
    const Case cases[] = {
        {R"({"language":"en","theme":"light"})",
         R"({"buckets":[],"overrides":{},"readConsole":true,"notifications":true,"language":"en","replies":[],)"
         R"("appearance":"system","theme":"light"})"},
        // Order kept, nested values and numbers as they were, known members in their place.
        {R"({"z":{"b":[1,2.5,-3e-7,null],"a":false},"replies":["r"],"y":"é \"q\"","bucket":"pubsite_prod_1","n":18446744073709551615})",
         R"({"buckets":["pubsite_prod_1"],"overrides":{},"readConsole":true,"notifications":true,"language":"system",)"
         R"("replies":["r"],"appearance":"system","z":{"b":[1,2.5,-3e-7,null],"a":false},"y":"é \"q\"","n":18446744073709551615})"},
        // A file laid out by hand keeps the layout inside each value.
        {"{\n  \"deep\" : [ 1 , {\"a\" : 2} ] ,\n  \"language\": \"tr\",\n  \"flag\": true\n}\n",
         R"({"buckets":[],"overrides":{},"readConsole":true,"notifications":true,"language":"tr","replies":[],)"
         R"("appearance":"system","deep":[ 1 , {"a" : 2} ],"flag":true})"},
        // A known member of the wrong kind is read by its fallback, not kept aside as well.
        {R"({"readConsole":"no","empty":{}})",
         R"({"buckets":[],"overrides":{},"readConsole":true,"notifications":true,"language":"system","replies":[],)"
         R"("appearance":"system","empty":{}})"},
    };
    for (const auto& c : cases) {
        const Settings read = Settings::fromJson(c.json);
        EXPECT_EQ(read.toJson(), c.written) << c.json;
        // A change made here keeps them too.
        const Settings changed = read.copyWith({.notifications = false});
        EXPECT_EQ(Settings::fromJson(changed.toJson()).unknown, read.unknown) << c.json;
    }
}

TEST(Settings, CopyWithChangesOnlyWhatIsGiven) {
    Settings s;
    s.buckets = {"b"};
    const Settings c = s.copyWith({.notifications = false});
    EXPECT_EQ(c.buckets, Buckets{"b"});
    EXPECT_FALSE(c.notifications);
    EXPECT_TRUE(c.readConsole);
    EXPECT_EQ(s.copyWith({.buckets = Buckets{}}).buckets, Buckets{});
    s.replies = {"r1"};
    EXPECT_EQ(s.copyWith({.language = "tr"}).replies, Buckets{"r1"});
    EXPECT_EQ(s.copyWith({.replies = Buckets{"r2", "r1"}}).replies, (Buckets{"r2", "r1"}));
}
