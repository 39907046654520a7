#include "core/Failure.h"

#include "core/Errors.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 8> kKindNames = {"google", "signIn",   "appStore", "network",
                                                        "data",   "noBucket", "locked",   "other"};
} // namespace

std::string_view failureKindName(FailureKind kind) {
    return kKindNames[static_cast<size_t>(kind)];
}

FailureKind failureKindNamed(std::string_view name) {
    for (size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name) return static_cast<FailureKind>(i);
    return FailureKind::other;
}

Failure failureOf(const std::exception& e) {
    if (const auto* http = dynamic_cast<const HttpStatusError*>(&e))
        return {http->kind(), http->status(), http->detail()};
    if (dynamic_cast<const TransportError*>(&e)) return {FailureKind::network, 0, errorText(e)};
    if (dynamic_cast<const FormatError*>(&e)) return {FailureKind::data, 0, errorText(e)};
    return {FailureKind::other, 0, errorText(e)};
}

std::string failureText(const Failure& f) {
    const std::string status = std::to_string(f.status);
    switch (f.kind) {
    case FailureKind::google:
        return "HTTP " + status + " — " + f.detail;
    case FailureKind::signIn:
        return f.detail + " Status code: " + status;
    case FailureKind::appStore:
        return "App Store Connect HTTP " + status + ": " + f.detail;
    default:
        return f.detail;
    }
}
