#include "notify/UpdateCheck.h"

#include <gtest/gtest.h>

TEST(UpdateCheck, VersionComparison) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        {"1.2.0", "1.1.9", true},       {"1.1.0", "1.1.0", false}, {"1.1.0+7", "1.1.0", false},
        {"1.10", "1.9.3", true},        {"2", "1.9.9", true},      {"1.1.0.1", "1.1.0", false},
        {"1.2.0-beta", "1.2.0", false}, {"1.1.9", "1.2.0", false}, {"0.9", "1.0.0", false},
        {"1.0.1", "1.0", true},         {"x.y", "0.0.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewer(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
    EXPECT_EQ(parts("1.2.3+4"), (std::vector<long long>{1, 2, 3}));
    EXPECT_EQ(parts("1..x"), (std::vector<long long>{1, 0, 0}));
}
