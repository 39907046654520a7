#include "present/Casing.h"
#include "support/ScopedLang.h"

#include <gtest/gtest.h>

TEST(Casing, FollowsTheLanguageInForce) {
    const struct {
        AppLang lang;
        const char* in;
        const char* out;
    } cases[] = {
        {AppLang::tr, "Reddedildi", "REDDEDİLDİ"}, {AppLang::tr, "Bilinmiyor", "BİLİNMİYOR"},
        {AppLang::tr, "istanbul", "İSTANBUL"},     {AppLang::tr, "ılık", "ILIK"},
        {AppLang::en, "istanbul", "ISTANBUL"},     {AppLang::en, "straße", "STRASSE"},
    };
    for (const auto& c : cases) {
        const ScopedLang lang(c.lang);
        EXPECT_EQ(upperCase(QString::fromUtf8(c.in)).toStdString(), c.out);
    }
}
