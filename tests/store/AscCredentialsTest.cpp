#include "store/AscCredentials.h"

#include <gtest/gtest.h>

TEST(AscCredentials, ReadingAndWriting) {
    const auto c =
        AscCredentials::entered(" issuer-1 ", "\tKEY1\n", "-----BEGIN PRIVATE KEY-----\nabc\n", " 85 ");
    EXPECT_EQ(c.issuer, "issuer-1");
    EXPECT_EQ(c.key, "KEY1");
    EXPECT_EQ(c.vendor, "85");
    EXPECT_EQ(
        c.toJson(),
        R"({"issuer":"issuer-1","key":"KEY1","p8":"-----BEGIN PRIVATE KEY-----\nabc\n","vendor":"85"})");
    EXPECT_EQ(AscCredentials::fromJson(c.toJson()), c);

    const auto noVendor = AscCredentials::fromJson(R"({"issuer":"i","key":"k","p8":"p"})");
    ASSERT_TRUE(noVendor);
    EXPECT_EQ(noVendor->vendor, "");
    for (const char* bad :
         {R"({"issuer":"i","key":"k"})", R"({"issuer":"i","key":5,"p8":"p"})", "[]", "", "{"})
        EXPECT_FALSE(AscCredentials::fromJson(bad)) << bad;
}
