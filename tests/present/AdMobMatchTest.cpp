#include "present/AdMobMatch.h"

#include <gtest/gtest.h>

TEST(AdMobToPackage, LinksThenNames) {
    const std::vector<PlayApp> store = {
        {"com.a.pro", "My App - Pro"}, {"com.b", "Notes"}, {"com.jp", "ノート"}};
    const std::vector<AdMobApp> admob = {
        {"1", "My App!", std::nullopt},     {"2", "whatever", "com.elsewhere"}, {"3", "Çç", std::nullopt},
        {"4", "notes extra", std::nullopt}, {"5", "Unrelated", std::nullopt},   {"6", "NOTES", std::nullopt},
    };
    const auto map = admobToPackage(admob, store);
    EXPECT_EQ(map, (std::map<std::string, std::string>{
                       {"1", "com.a.pro"}, {"2", "com.elsewhere"}, {"4", "com.b"}, {"6", "com.b"}}));
}
