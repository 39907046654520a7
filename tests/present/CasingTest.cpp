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

TEST(Casing, SearchIgnoresCaseAccentsAndEveryFormOfTheLetterI) {
    const struct {
        const char* query;
        const char* title;
    } found[] = {
        {"istanbul", "İSTANBUL"}, {"İstanbul", "istanbul"}, {"ISPARTA", "Isparta"}, {"ılık", "ILIK"},
        {"ilik", "Ilık"},         {"straße", "STRASSE"},    {"çiğ", "ÇİĞ KÖFTE"},   {"İzmir", "I\u0307zmir"},
        {"cafe", "Café"},         {"guzel", "GÜZEL"},       {"sikayet", "şikâyet"}, {"café", "CAFE\u0301"},
    };
    for (const auto lang : {AppLang::tr, AppLang::en}) {
        const ScopedLang language(lang);
        for (const auto& c : found)
            EXPECT_TRUE(searchKey(QString::fromUtf8(c.title)).contains(searchKey(QString::fromUtf8(c.query))))
                << c.query << " in " << c.title;
        EXPECT_FALSE(searchKey(QStringLiteral("Notes")).contains(searchKey(QStringLiteral("ote x"))));
    }
}
