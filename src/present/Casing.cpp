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
    // Decomposed, so accents stand apart from their letters and can be dropped: "café" is searched as
    // "cafe", "İ" (I and a dot above) as "I".
    icu::UnicodeString s = icu::Normalizer2::getNFDInstance(status)->normalize(unicode(text), status);
    if (U_FAILURE(status)) s = unicode(text);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        i += U16_LENGTH(c);
        if (U_GET_GC_MASK(c) & U_GC_MN_MASK) continue;
        static constexpr UChar32 kDotless = 0x0131;
        bare.append(c == kDotless ? UChar32(u'i') : c);
    }
    bare.foldCase(U_FOLD_CASE_DEFAULT);
    return qt(bare);
}
