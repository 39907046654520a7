#include "refresh/Guard.h"

#include "core/Errors.h"
#include "core/l10n.h"

std::string appLabel(std::string_view tr, std::string_view en, const std::string& title) {
    return L10n::t(tr, en) + " · " + title;
}

std::optional<int> retryStatus(const std::exception& e) {
    if (const auto* answer = dynamic_cast<const HttpStatusError*>(&e)) return answer->status();
    if (dynamic_cast<const TransportError*>(&e)) return 503;
    return std::nullopt;
}
