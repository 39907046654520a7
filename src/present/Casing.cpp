#include "present/Casing.h"

#include "core/l10n.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

QString upperCase(const QString& text) {
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    s.toUpper(icu::Locale(L10n::locale()));
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}
