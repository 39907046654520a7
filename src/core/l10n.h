#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class AppLang { tr, en };

// The one language in force for the whole process, and the choice of each text by it.
class L10n {
public:
    static AppLang lang();
    static void setLang(AppLang lang);

    // `tr` and `en` give themselves; anything else, `system` included, the system language.
    static AppLang resolve(std::string_view setting);
    static AppLang systemLang();
    // Turkish when the locale name starts with `tr` (any case); English otherwise or when unknown.
    static AppLang langOfLocale(std::optional<std::string_view> localeName);

    static std::string t(std::string_view tr, std::string_view en) { return std::string(isTr() ? tr : en); }
    static bool isTr() { return lang() == AppLang::tr; }
    // The locale for numbers, money and dates: `tr_TR` or `en_US`.
    static const char* locale() { return isTr() ? "tr_TR" : "en_US"; }
};
