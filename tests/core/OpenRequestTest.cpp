/*
 * Checks the text form of an OpenRequest, a "tallymere:open" argument that may name an app and its
 * reviews tab. parseLaunchArgument reads one argument, launchArgument writes one, and requestAmong
 * picks a request out of a whole argument list. The reader is strict: apart from the letter case
 * of the scheme and the order of the two parameters, a deviation gives no request at all. An empty
 * package name stands for the overview, which differs from std::nullopt, no request.
 */
#include "core/OpenRequest.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable failures.
static void PrintTo(const OpenRequest& r, std::ostream* os) {
    *os << "{" << (r.packageName.empty() ? "(overview)" : r.packageName) << (r.reviews ? " | reviews" : "")
        << "}";
}

TEST(LaunchArgument, ReadsOnlyItsOwnForm) {
    struct Case {
        std::string text;
        std::optional<OpenRequest> expected;
    };
    // The longest name accepted: 255 characters pass, and the same text with one more "a" is
    // refused further down.
    const std::string longest(255, 'a');
    // Escapes are decoded before the name is judged, so %00, %0A and %7F fail as control
    // characters and %FF%FE as invalid UTF-8, while %C3%A7 gives "ç". Raw spaces and "+" are
    // refused, not read as spaces. A tab needs an app beside it, and a repeated or unknown
    // parameter spoils the whole argument. The last case passes its length, 14 + 1 + 6 = 21,
    // because a plain literal would end at the NUL and look like a valid "tallymere:open".
    const Case cases[] = {
        {"tallymere:open", OpenRequest{}},
        {"tallymere:open?app=com.example.notes", OpenRequest{"com.example.notes"}},
        {"tallymere:open?app=com.example.notes&tab=reviews", OpenRequest{"com.example.notes", true}},
        {"tallymere:open?tab=reviews&app=com.example.notes", OpenRequest{"com.example.notes", true}},
        {"TallyMere:open?app=x", OpenRequest{"x"}},
        {"tallymere:open?app=com%2Eexample%2enotes", OpenRequest{"com.example.notes"}},
        {"tallymere:open?app=1234567890", OpenRequest{"1234567890"}},
        {"tallymere:open?app=%C3%A7a%20b", OpenRequest{"ça b"}},
        {"tallymere:open?app=" + longest, OpenRequest{longest}},
        // Malformed, or not ours.
        {"", std::nullopt},
        {"tallymere:", std::nullopt},
        {"tallymere:Open", std::nullopt},
        {"tallymere:open/", std::nullopt},
        {"tallymere:opened", std::nullopt},
        {"tallymere:close?app=x", std::nullopt},
        {"tallymere://open?app=x", std::nullopt},
        {"https://www.quillmoor.com/open?app=x", std::nullopt},
        {" tallymere:open", std::nullopt},
        {"-ToastActivated", std::nullopt},
        {"tallymere:open?", std::nullopt},
        {"tallymere:open?app", std::nullopt},
        {"tallymere:open?app=", std::nullopt},
        {"tallymere:open?tab=reviews", std::nullopt},
        {"tallymere:open?app=x&tab=stability", std::nullopt},
        {"tallymere:open?app=x&tab=", std::nullopt},
        {"tallymere:open?app=x&app=y", std::nullopt},
        {"tallymere:open?app=x&tab=reviews&tab=reviews", std::nullopt},
        {"tallymere:open?app=x&", std::nullopt},
        {"tallymere:open?app=x&lang=tr", std::nullopt},
        {"tallymere:open?app=x#top", std::nullopt},
        {"tallymere:open?app=a b", std::nullopt},
        {"tallymere:open?app=a+b", std::nullopt},
        {"tallymere:open?app=x\" -platformpluginpath C:\\evil", std::nullopt},
        {"tallymere:open?app=%2", std::nullopt},
        {"tallymere:open?app=x%", std::nullopt},
        {"tallymere:open?app=%zz", std::nullopt},
        {"tallymere:open?app=%00x", std::nullopt},
        {"tallymere:open?app=x%0Ay", std::nullopt},
        {"tallymere:open?app=x%7F", std::nullopt},
        {"tallymere:open?app=%FF%FE", std::nullopt},
        {"tallymere:open?app=" + longest + "a", std::nullopt},
        {std::string("tallymere:open\0?app=x", 21), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLaunchArgument(c.text), c.expected) << c.text;
}

TEST(LaunchArgument, WritesWhatItReads) {
    struct Case {
        OpenRequest request;
        std::string text;
    };
    // Reviews without an app has no text form and is written as the overview. In the last case
    // "&", "=", "%", the quote, the space and the bytes of "ç" are escaped, so the name can't be
    // taken for a second parameter; "~", "-" and "_" stay as they are.
    const Case cases[] = {
        {{}, "tallymere:open"},
        {{.reviews = true}, "tallymere:open"},
        {{"com.example.notes"}, "tallymere:open?app=com.example.notes"},
        {{"com.example.notes", true}, "tallymere:open?app=com.example.notes&tab=reviews"},
        {{"a b&tab=x=%\"ç~-_"}, "tallymere:open?app=a%20b%26tab%3Dx%3D%25%22%C3%A7~-_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launchArgument(c.request), c.text) << c.text;
        // The reviews flag is lost when there is no package name, so the request read back is then
        // a default one, not the one written.
        const OpenRequest read = c.request.packageName.empty() ? OpenRequest{} : c.request;
        EXPECT_EQ(parseLaunchArgument(launchArgument(c.request)), read) << c.text;
    }
}

TEST(LaunchArgument, TheFirstAmongAStartsArgumentsCounts) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<OpenRequest> expected;
    };
    // Arguments that don't parse are passed over without ending the search: in the third case
    // "app=" is skipped, "a" is taken, and "b" after it is ignored. The last case yields a request
    // with an empty name, so callers have to test the optional and not the name.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"program only", {"/usr/lib/tallymere/Tallymere"}, std::nullopt},
        {"after others and a malformed one",
         {"Tallymere", "-ToastActivated", "tallymere:open?app=", "tallymere:open?app=a&tab=reviews",
          "tallymere:open?app=b"},
         OpenRequest{"a", true}},
        {"the overview", {"Tallymere", "tallymere:open"}, OpenRequest{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(requestAmong(c.arguments), c.expected) << c.name;
}
