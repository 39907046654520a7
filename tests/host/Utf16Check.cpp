// Checks the arguments' conversion to UTF-8 with inputs no command line can carry; prints each failure and
// ends with the count, for the host's tests to run under Wine.
#include "host/Utf16.h"

#include <cstdio>
#include <string>

int wmain() {
    struct Case {
        const char* name;
        std::wstring input;
        std::string expected;
    };
    const Case cases[] = {
        {"ascii", L"--flag", "--flag"},
        {"turkish", L"\x011F\x00FC\x015F", "\xC4\x9F\xC3\xBC\xC5\x9F"},
        {"surrogate pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"lone high surrogate",
         L"a\xD800"
         L"b",
         ""},
        {"lone low surrogate", L"\xDC00", ""},
        {"empty", L"", ""},
        {"longer than a command line", std::wstring(40000, L'a'), std::string(32767, 'a')},
    };
    int failed = 0;
    for (const Case& c : cases) {
        if (utf8FromUtf16(c.input.c_str()) == c.expected) continue;
        std::printf("FAILED %s\n", c.name);
        ++failed;
    }
    const int total = static_cast<int>(sizeof cases / sizeof cases[0]);
    std::printf("utf16_check: %d of %d cases right\n", total - failed, total);
    return failed == 0 ? 0 : 1;
}
