#include "Guard.h"

#include "Errors.h"
#include "GoogleApiClient.h"

std::optional<int> retryStatus(const std::exception& e) {
    if (const auto* api = dynamic_cast<const ApiError*>(&e)) return api->status();
    if (const auto* google = dynamic_cast<const GoogleApiError*>(&e)) return google->status();
    if (dynamic_cast<const TransportError*>(&e)) return 503;
    return std::nullopt;
}
