#include "Auth.h"

#include "Errors.h"

namespace {
const QString kClient = QStringLiteral("client.json");
const QString kToken = QStringLiteral("token.json");
} // namespace

bool Auth::hasClient() const {
    return files_.exists(kClient);
}

bool Auth::hasToken() const {
    return files_.exists(kToken);
}

QCoro::Task<std::unique_ptr<HttpClient>> Auth::restore() {
    throw StateError("Google sign-in is not available in this build");
    co_return std::unique_ptr<HttpClient>{};
}

QCoro::Task<std::unique_ptr<HttpClient>> Auth::signIn() {
    throw StateError("Google sign-in is not available in this build");
    co_return std::unique_ptr<HttpClient>{};
}

QCoro::Task<> Auth::signOut() {
    files_.remove(kToken);
    co_return;
}
