/*
 * Converts Qt text to ICU strings and back for case rules that depend on language.
 */
#include "present/Casing.h"

#include "core/l10n.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {
// Both sides are UTF-16, so the units are copied as they are and the length counts units, not
// letters.
icu::UnicodeString unicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString qt(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}
} // namespace

QString upperCase(const QString& text) {
    icu::UnicodeString s = unicode(text);
    s.toUpper(icu::Locale(L10n::locale()));
    return qt(s);
}

QString searchKey(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    // Composed first, so an I followed by a combining dot is the İ it shows.
    icu::UnicodeString s = icu::Normalizer2::getNFCInstance(status)->normalize(unicode(text), status);
    // If normalising failed, the search still works on the text as given.
    if (U_FAILURE(status)) s = unicode(text);
    static constexpr UChar32 kDottedCapital = 0x0130, kDotless = 0x0131;
    // Before folding, which would turn İ into i plus a combining dot and leave ı alone. "Işık"
    // ends as "işik".
    s.findAndReplace(icu::UnicodeString(kDottedCapital), icu::UnicodeString(u'i'));
    s.findAndReplace(icu::UnicodeString(kDotless), icu::UnicodeString(u'i'));
    s.foldCase(U_FOLD_CASE_DEFAULT);
    return qt(s);
}
