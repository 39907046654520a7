/*
 * Turns counts, amounts, fractions, days and moments into display text, mostly through ICU. Each
 * call looks up the current thread's set of formatters for the language in force, formats into an
 * ICU string and copies that into a `QString`. Moments are first shifted to their wall-clock time
 * and then formatted as if in GMT, while plain days enter as GMT midnight. Percentages bypass ICU
 * and are written with `std::to_chars`. The formatters are mutable and unlocked, which works
 * because each thread has its own.
 */
#include "present/format.h"

#include "core/LocalZone.h"
#include "core/l10n.h"

#include <unicode/decimfmt.h>
#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucurr.h>

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {
const QString kNone = QStringLiteral("—");

// Both sides hold UTF-16 units, so the buffer is copied as it is; the explicit length means no
// terminating zero is needed.
QString toQString(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// ICU's formatters are costly to build, so each language keeps its own for the life of the thread.
struct Formatters {
    explicit Formatters(const char* localeName)
        : locale(localeName), integer(icu::number::NumberFormatter::withLocale(locale)),
          compact(integer.notation(icu::number::Notation::compactShort())), date(dateFormat(u"d MMM")),
          dateTime(dateFormat(u"d MMM HH:mm")) {}

    // Wall-clock times are passed in, so the formatters work in GMT and never consult a zone of their own.
    std::unique_ptr<icu::SimpleDateFormat> dateFormat(const char16_t* pattern) const {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), locale, status);
        f->setTimeZone(*icu::TimeZone::getGMT());
        return f;
    }

    // Builds a currency's formatter on its first use and reuses it afterwards. The reference stays
    // valid while this object lives, since entries are never removed.
    icu::DecimalFormat& money(std::string_view currency) {
        auto it = moneyByCurrency.find(currency);
        if (it == moneyByCurrency.end())
            it = moneyByCurrency.emplace(std::string(currency), moneyFormat(currency)).first;
        return *it->second;
    }

    // The locale's currency pattern with the sign replaced by our own symbol, and the currency's decimals.
    std::unique_ptr<icu::DecimalFormat> moneyFormat(std::string_view currency) const {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> standard(
            icu::NumberFormat::createInstance(locale, UNUM_CURRENCY, status));
        // CLDR's pattern of both languages, should the locale data be missing.
        icu::UnicodeString pattern(u"¤#,##0.00");
        // If no currency format could be made, the cast gives null and the fallback pattern above
        // stays.
        if (auto* decimal = dynamic_cast<icu::DecimalFormat*>(standard.get())) decimal->toPattern(pattern);
        icu::UnicodeString quoted = icu::UnicodeString::fromUTF8(symbol(currency));
        // The symbol goes into the pattern as quoted literal text, because letters such as the E
        // of SEK have a meaning of their own there. A quote inside it is doubled to stay literal.
        // For SEK, ¤#,##0.00 becomes 'SEK '#,##0.00.
        quoted.findAndReplace(u"'", u"''");
        quoted = icu::UnicodeString(u"'") + quoted + u"'";
        // A pattern can hold the sign more than once, for instance in a separate negative part.
        // The search resumes behind the inserted text, so a sign within the symbol itself is not
        // replaced again.
        for (int32_t sign = pattern.indexOf(u'¤'); sign >= 0;
             sign = pattern.indexOf(u'¤', sign + quoted.length())) {
            int32_t end = sign;
            while (end < pattern.length() && pattern[end] == u'¤')
                ++end;
            pattern.replace(sign, end - sign, quoted);
        }
        // The formatter takes ownership of the symbols object.
        auto f = std::make_unique<icu::DecimalFormat>(pattern, new icu::DecimalFormatSymbols(locale, status),
                                                      status);
        const int digits = decimals(currency);
        // Equal minimum and maximum fix the number of decimals whatever the pattern says: yen has
        // none, so 1234.56 shows as JPY 1,235.
        f->setMinimumFractionDigits(digits);
        f->setMaximumFractionDigits(digits);
        return f;
    }

    static std::string symbol(std::string_view currency) {
        if (currency == "USD") return "$";
        if (currency == "EUR") return "€";
        if (currency == "TRY") return "₺";
        if (currency == "GBP") return "£";
        return std::string(currency) + " ";
    }

    static int decimals(std::string_view currency) {
        // Exactly three characters are read below, so a code of another length takes two decimals
        // without a lookup.
        if (currency.size() != 3) return 2;
        const char16_t code[4] = {static_cast<char16_t>(currency[0]), static_cast<char16_t>(currency[1]),
                                  static_cast<char16_t>(currency[2]), 0};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t digits = ucurr_getDefaultFractionDigits(code, &status);
        return U_SUCCESS(status) ? digits : 2;
    }

    // The constructor fills the members in this order: the formatters need `locale`, and `compact`
    // is derived from `integer`.
    icu::Locale locale;
    icu::number::LocalizedNumberFormatter integer;
    icu::number::LocalizedNumberFormatter compact;
    std::unique_ptr<icu::SimpleDateFormat> date;
    std::unique_ptr<icu::SimpleDateFormat> dateTime;
    std::map<std::string, std::unique_ptr<icu::DecimalFormat>, std::less<>> moneyByCurrency;
};

Formatters& formatters() {
    thread_local std::array<std::unique_ptr<Formatters>, 2> byLanguage;
    // The language is read at each call, so a switch takes effect with the next figure, and the
    // other language's set is kept for switching back.
    auto& f = byLanguage[L10n::isTr() ? 0 : 1];
    if (!f) f = std::make_unique<Formatters>(L10n::locale());
    return *f;
}

constexpr std::int64_t kMillisPerDay = 86'400'000;

// Milliseconds since 1970 of the moment's wall-clock time in its own zone, read as if it were GMT: a UTC
// moment keeps its UTC clock, a local one shows the user's.
double wallMillis(DateTime t) {
    std::int64_t us = t.us;
    if (!t.utc) {
        // Division truncates towards zero, so moments before 1970 are shifted first to round down:
        // -1 µs gives second -1, not 0.
        const std::int64_t seconds = t.us >= 0 ? t.us / 1'000'000 : (t.us - 999'999) / 1'000'000;
        us += static_cast<std::int64_t>(LocalZone::offsetAtUtc(seconds)) * 1'000'000;
    }
    // The sign is tested again because the offset may have moved the time across 1970.
    return static_cast<double>(us >= 0 ? us / 1000 : (us - 999) / 1000);
}

double dayMillis(QDate day) {
    return static_cast<double>((day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kMillisPerDay);
}

QString formatDate(icu::SimpleDateFormat& f, double millis) {
    icu::UnicodeString out;
    f.format(millis, out);
    return toQString(out);
}
} // namespace

void prepareFormatters() {
    formatters();
}

void warmFormatterData() {
    // The currency data is loaded only by `money`, so building the formatters alone would leave it
    // out. The objects are dropped at once; what remains is ICU's own cache.
    for (const char* locale : {"tr_TR", "en_US"})
        Formatters(locale).money("USD");
}

QString fmtInt(std::optional<std::int64_t> n) {
    if (!n) return kNone;
    UErrorCode status = U_ZERO_ERROR;
    return toQString(formatters().integer.formatInt(*n, status).toString(status));
}

QString fmtMoney(std::string_view currency, double amount) {
    if (!std::isfinite(amount)) return kNone;
    icu::UnicodeString out;
    formatters().money(currency).format(amount, out);
    return toQString(out);
}

QString fmtPct(std::optional<double> x, int digits) {
    if (!x || !std::isfinite(*x)) return kNone;
    char buf[64];
    // `to_chars` ignores the locale, hence the point in both languages. A negative `digits` counts
    // as 0, and a number too long for the buffer ends as the dash: 0.0109 with two digits gives
    // 1.09.
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, *x * 100, std::chars_format::fixed, std::max(digits, 0));
    if (ec != std::errc()) return kNone;
    const QString number = QString::fromLatin1(buf, static_cast<qsizetype>(end - buf));
    return L10n::isTr() ? u'%' + number : number + u'%';
}

QString fmtDate(DateTime t) {
    return formatDate(*formatters().date, wallMillis(t));
}

QString fmtDate(QDate day) {
    return formatDate(*formatters().date, dayMillis(day));
}

QString fmtDateTime(DateTime t) {
    return formatDate(*formatters().dateTime, wallMillis(t));
}

QString fmtCompact(double n) {
    if (!std::isfinite(n)) return kNone;
    UErrorCode status = U_ZERO_ERROR;
    return toQString(formatters().compact.formatDouble(n, status).toString(status));
}

namespace {
QString displayName(const icu::UnicodeString& name, std::string_view code) {
    if (name.isEmpty() || name == icu::UnicodeString::fromUTF8(
                                      icu::StringPiece(code.data(), static_cast<int32_t>(code.size()))))
        return QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
    return QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
}
} // namespace

QString languageName(std::string_view code) {
    icu::UnicodeString name;
    // The copy supplies the terminating zero that a `string_view` lacks. Only the language part is
    // named, so pt-BR reads the same as pt.
    icu::Locale(std::string(code).c_str()).getDisplayLanguage(formatters().locale, name);
    return displayName(name, code);
}

QString countryName(std::string_view code) {
    icu::UnicodeString name;
    // The empty first argument makes the code a country; alone, TR would be taken as the language
    // Turkish.
    icu::Locale("", std::string(code).c_str()).getDisplayCountry(formatters().locale, name);
    return displayName(name, code);
}
