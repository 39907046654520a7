#include "core/Records.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 8> kStatusNames{"live",    "pending", "rejected", "removed",
                                                       "testing", "draft",   "notLive",  "unknown"};
}

std::string_view appStatusName(AppStatus s) {
    return kStatusNames[static_cast<size_t>(s)];
}

std::optional<AppStatus> appStatusFromName(std::string_view name) {
    for (size_t i = 0; i < kStatusNames.size(); ++i)
        if (kStatusNames[i] == name) return static_cast<AppStatus>(i);
    return std::nullopt;
}

std::string_view ErrorIssue::shortId() const {
    const auto slash = id.rfind('/');
    return slash == std::string::npos ? std::string_view(id) : std::string_view(id).substr(slash + 1);
}
