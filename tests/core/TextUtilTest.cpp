#include "core/TextUtil.h"

#include <gtest/gtest.h>

TEST(TextUtil, ForeignBytesBecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string in, want;
    } cases[] = {
        {"plain", "plain"},
        {"Çöküş ✓ 🎉", "Çöküş ✓ 🎉"},
        {"Latin-1 \xE7\x61y", "Latin-1 " + fffd + "ay"}, // "çay" in Latin-1
        {"cut \xC5", "cut " + fffd},                     // half of "ş"
        {"\xC0\xAF", fffd + fffd},                       // an overlong "/"
        {"\xED\xA0\x80", fffd + fffd + fffd},            // a lone surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(validUtf8(c.in), c.want) << c.in;
}

TEST(TextUtil, PrefixNeverSplitsACharacter) {
    // "ş" is two bytes; a limit that falls between them keeps the text before it.
    EXPECT_EQ(utf8Prefix("abş", 3), "ab");
    EXPECT_EQ(utf8Prefix("abş", 4), "abş");
    EXPECT_EQ(utf8Prefix("ab🎉", 5), "ab");
    EXPECT_EQ(utf8Prefix("ab", 300), "ab");
    EXPECT_EQ(utf8Prefix("a\xE7z", 2), "a\xEF\xBF\xBD");
}
