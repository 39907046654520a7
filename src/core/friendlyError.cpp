#include "core/friendlyError.h"

#include "core/Errors.h"
#include "core/l10n.h"

std::string friendlyError(const std::exception& e) {
    const std::string s = errorText(e);
    const auto has = [&s](const char* part) { return s.find(part) != std::string::npos; };
    if (has("has not been used in project") || has("is disabled"))
        return L10n::t("Bu API Google Cloud projende açık değil. Kurulum rehberindeki API listesinden aç. (",
                       "This API isn't enabled in your Google Cloud project. Enable it from the API list in "
                       "the setup guide. (") +
               s + ")";
    if (has("403") || has("PERMISSION_DENIED"))
        return L10n::t("Yetki yok: hesabın bu veriye erişimi yok ya da izin verilmedi. (",
                       "No permission: your account can't access this data or access wasn't granted. (") +
               s + ")";
    if (has("SocketException") || has("Failed host lookup"))
        return L10n::t("Bağlantı hatası, yenilemeyi dene. (", "Connection error, try refreshing. (") + s +
               ")";
    return s;
}
