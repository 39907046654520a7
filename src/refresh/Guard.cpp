/*
 * Tells guard() which failures have a status: HTTP answers their own, network failures 503.
 */
#include "refresh/Guard.h"

#include "core/Errors.h"

std::optional<int> retryStatus(const std::exception& e) {
    if (const auto* answer = dynamic_cast<const HttpStatusError*>(&e)) return answer->status();
    if (dynamic_cast<const TransportError*>(&e)) return 503;
    return std::nullopt;
}
