/*
 * Keeps the process's language in one static optional, filled by `setLang` or, failing that, from
 * the system locale at the first `lang()` call. That first answer is kept, so a later change of
 * the system locale has no effect.
 */
#include "core/l10n.h"

#include <QLocale>
#include <cctype>

namespace {
std::optional<AppLang>& current() {
    static std::optional<AppLang> lang;
    return lang;
}
} // namespace

AppLang L10n::lang() {
    auto& l = current();
    if (!l) l = systemLang();
    return *l;
}

void L10n::setLang(AppLang lang) {
    current() = lang;
}

// Only computes the choice; `setLang` must be called to put it in force.
AppLang L10n::resolve(std::string_view setting) {
    if (setting == "tr") return AppLang::tr;
    if (setting == "en") return AppLang::en;
    return systemLang();
}

AppLang L10n::systemLang() {
    const QString name = QLocale::system().name();
    if (name.isEmpty()) return langOfLocale(std::nullopt);
    const std::string utf8 = name.toStdString();
    return langOfLocale(utf8);
}

AppLang L10n::langOfLocale(std::optional<std::string_view> localeName) {
    // A name such as "C" is too short to hold a language code and gives English.
    if (!localeName || localeName->size() < 2) return AppLang::en;
    // The cast matters because `tolower` is undefined for negative char values.
    const char a = static_cast<char>(std::tolower(static_cast<unsigned char>((*localeName)[0])));
    const char b = static_cast<char>(std::tolower(static_cast<unsigned char>((*localeName)[1])));
    return a == 't' && b == 'r' ? AppLang::tr : AppLang::en;
}
