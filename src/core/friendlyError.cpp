/*
 * Turns a failure into a sentence for the user, in the language `L10n` has in force. The exception
 * overloads narrow down to the `Failure` one, which tests for a 403 first, then for particular
 * kinds, and otherwise returns the plain failure text. Several sentences open a parenthesis that
 * is closed after that text, so the technical detail stays visible.
 */
#include "core/friendlyError.h"

#include "core/l10n.h"

namespace {
// Google tells a disabled API from a missing permission only in the words of its 403.
bool apiDisabled(const std::string& detail) {
    return detail.find("has not been used in project") != std::string::npos ||
           detail.find("is disabled") != std::string::npos;
}

// The kinds whose status is looked at for a 403; for other kinds the status is ignored.
bool answered(FailureKind kind) {
    return kind == FailureKind::google || kind == FailureKind::signIn || kind == FailureKind::appStore;
}
} // namespace

std::string friendlyError(const Failure& f) {
    const std::string s = failureText(f);
    if (answered(f.kind) && f.status == 403) {
        // Has to come before the general permission text, since both cases carry status 403 and
        // only the detail separates them.
        if (apiDisabled(f.detail))
            return L10n::t(
                       "Bu API Google Cloud projende açık değil. Kurulum rehberindeki API listesinden aç. (",
                       "This API isn't enabled in your Google Cloud project. Enable it from the API list in "
                       "the setup guide. (") +
                   s + ")";
        return L10n::t("Yetki yok: hesabın bu veriye erişimi yok ya da izin verilmedi. (",
                       "No permission: your account can't access this data or access wasn't granted. (") +
               s + ")";
    }
    if (f.kind == FailureKind::network)
        return L10n::t("Bağlantı hatası, yenilemeyi dene. (", "Connection error, try refreshing. (") + s +
               ")";
    // Here the detail is placed inside the sentence as the thing that can't be read, so it must be
    // a name and not a message.
    if (f.kind == FailureKind::locked)
        return L10n::t("Anahtar deposu açılamadı, ", "The secret store could not be opened, so ") + f.detail +
               L10n::t(" okunamıyor. Depoyu açıp yeniden dene.", " can't be read. Unlock it and try again.");
    if (f.kind == FailureKind::noBucket)
        return L10n::t("Rapor kovası ayarlanmadı (Ayarlar → Yükleme raporları).",
                       "No reports bucket set (Settings → Install reports).");
    return s;
}

std::string friendlyError(const std::exception& e) {
    return friendlyError(failureOf(e));
}

// Rethrowing is the way to look inside an `exception_ptr`; the pointer must not be null.
std::string friendlyError(std::exception_ptr failure) {
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& e) {
        return friendlyError(e);
    } catch (...) {
        return L10n::t("Beklenmeyen bir hata oldu.", "Something unexpected went wrong.");
    }
}
