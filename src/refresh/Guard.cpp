#include "refresh/Guard.h"

#include "core/Errors.h"
#include "core/l10n.h"
#include "google/GoogleApiClient.h"

std::string appLabel(std::string_view tr, std::string_view en, const std::string& title) {
    return L10n::t(tr, en) + " · " + title;
}

std::optional<int> retryStatus(const std::exception& e) {
    if (const auto* api = dynamic_cast<const ApiError*>(&e)) return api->status();
    if (const auto* google = dynamic_cast<const GoogleApiError*>(&e)) return google->status();
    if (dynamic_cast<const TransportError*>(&e)) return 503;
    return std::nullopt;
}
