/*
 * Checks how the interface language is chosen and how errors become text for the user. The first
 * tests map a locale or a setting to an AppLang and read the current language back through L10n.
 * The last one throws errors of several types and compares what friendlyError makes of them in the
 * language set for that case.
 */
#include "core/l10n.h"
#include "core/Errors.h"
#include "core/friendlyError.h"
#include "support/ScopedLang.h"

#include <gtest/gtest.h>

TEST(L10n, LanguageOfTheSystemLocale) {
    struct Case {
        std::optional<std::string_view> locale;
        AppLang lang;
    };
    // Letter case and separator don't matter, so "TR-tr" is Turkish. Other languages, an empty
    // locale and a missing one all give English.
    const Case cases[] = {{"tr_TR", AppLang::tr}, {"TR-tr", AppLang::tr},     {"tr", AppLang::tr},
                          {"en_GB", AppLang::en}, {"de_DE", AppLang::en},     {"C", AppLang::en},
                          {"", AppLang::en},      {std::nullopt, AppLang::en}};
    for (const auto& c : cases)
        EXPECT_EQ(L10n::langOfLocale(c.locale), c.lang) << c.locale.value_or("(none)");
}

TEST(L10n, SettingWinsOverTheSystem) {
    EXPECT_EQ(L10n::resolve("tr"), AppLang::tr);
    EXPECT_EQ(L10n::resolve("en"), AppLang::en);
    // The system's language differs between machines, so the result is compared with systemLang()
    // and not with a fixed value. An unknown setting such as "fr" is treated like "system".
    EXPECT_EQ(L10n::resolve("system"), L10n::systemLang());
    EXPECT_EQ(L10n::resolve("fr"), L10n::systemLang());
    ScopedLang lang(AppLang::tr);
    // The Turkish text comes first, the English one second; swapped arguments would compile and
    // show the wrong language.
    EXPECT_EQ(L10n::t("evet", "yes"), "evet");
    EXPECT_STREQ(L10n::locale(), "tr_TR");
    lang.set(AppLang::en);
    EXPECT_EQ(L10n::t("evet", "yes"), "yes");
    EXPECT_STREQ(L10n::locale(), "en_US");
    EXPECT_FALSE(L10n::isTr());
}

TEST(FriendlyError, DecidesByTypeAndStatus) {
    struct Case {
        // Throws instead of holding the error, so the catch below sees its real type and
        // std::current_exception() has something to return.
        std::function<void()> fail;
        AppLang lang;
        std::string shown;
    };
    // The first case captures this by reference, so it must live as long as the table.
    const std::string disabled = "API has not been used in project 12 before or it is disabled";
    // A 403 alone isn't enough to choose the text: with the "has not been used" message it points
    // to the setup guide, with "denied" it reports a missing permission. The original detail stays
    // in brackets after either hint.
    const Case cases[] = {
        {[&] { throw ApiError(403, disabled); }, AppLang::en,
         "This API isn't enabled in your Google Cloud project. Enable it from the API list in the setup "
         "guide. (HTTP 403 — " +
             disabled + ")"},
        {[] { throw ApiError(403, "denied"); }, AppLang::tr,
         "Yetki yok: hesabın bu veriye erişimi yok ya da izin verilmedi. (HTTP 403 — denied)"},
        {[] { throw AscError(403, "FORBIDDEN"); }, AppLang::en,
         "No permission: your account can't access this data or access wasn't granted. (App Store Connect "
         "HTTP 403: FORBIDDEN)"},
        // The status decides, not a number that happens to be in the text.
        {[] { throw ApiError(404, "Bucket 403 not found"); }, AppLang::en, "HTTP 404 — Bucket 403 not found"},
        {[] { throw FormatError("The answer is not valid JSON (PERMISSION_DENIED)"); }, AppLang::en,
         "The answer is not valid JSON (PERMISSION_DENIED)"},
        {[] { throw TransportError("Connection refused (127.0.0.1)"); }, AppLang::en,
         "Connection error, try refreshing. (Connection refused (127.0.0.1))"},
        {[] { throw TransportError("Failed host lookup: 'x'"); }, AppLang::tr,
         "Bağlantı hatası, yenilemeyi dene. (Failed host lookup: 'x')"},
        {[] { throw ApiError(503, "down"); }, AppLang::en, "HTTP 503 — down"},
        {[] { throw StateError("No bucket"); }, AppLang::en, "No bucket"},
        {[] { throw std::runtime_error("plain"); }, AppLang::en, "plain"},
    };
    ScopedLang lang(AppLang::en);
    for (const auto& c : cases) {
        lang.set(c.lang);
        try {
            c.fail();
        } catch (const std::exception& e) {
            EXPECT_EQ(friendlyError(e), c.shown);
            // Both overloads must agree: one takes the caught exception, the other a pointer to
            // the same one.
            EXPECT_EQ(friendlyError(std::current_exception()), c.shown);
        }
    }
    lang.set(AppLang::en);
    // An int is no std::exception and has no message to show, so a fixed sentence stands in.
    EXPECT_EQ(friendlyError(std::make_exception_ptr(42)), "Something unexpected went wrong.");
}
