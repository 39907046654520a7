#include "core/Failure.h"

#include "core/Errors.h"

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
