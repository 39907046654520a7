#include "auth/AuthorisedClient.h"

#include <QCoroSignal>

namespace {
// Renew a little early, so a token does not run out between the check and Google's answer.
constexpr std::int64_t kLeewayMicros = 30'000'000;
} // namespace

AuthorisedClient::AuthorisedClient(std::unique_ptr<HttpClient> http, QUrl tokenUrl, ClientIdentity client,
                                   GoogleTokens tokens, std::function<DateTime()> now)
    : http_(std::move(http)), tokenUrl_(std::move(tokenUrl)), client_(std::move(client)),
      tokens_(std::move(tokens)), now_(std::move(now)) {}

void AuthorisedClient::close() {
    if (http_) http_->close();
}

QCoro::Task<> AuthorisedClient::ensureFresh() {
    if (now_().us + kLeewayMicros < tokens_.expiry.us) co_return;
    if (renewing_) {
        // One renewal at a time; the others wait for it and share its outcome.
        co_await qCoro(this, &AuthorisedClient::renewed);
        if (renewError_) std::rethrow_exception(renewError_);
        co_return;
    }
    renewing_ = true;
    renewError_ = nullptr;
    try {
        tokens_ = co_await GoogleOAuth::refresh(*http_, tokenUrl_, client_, *tokens_.refreshToken, now_());
    } catch (...) {
        renewError_ = std::current_exception();
    }
    renewing_ = false;
    emit renewed();
    if (renewError_) std::rethrow_exception(renewError_);
}

QCoro::Task<HttpResponse> AuthorisedClient::send(HttpRequest request) {
    co_await ensureFresh();
    request.headers.append({"Authorization", "Bearer " + QByteArray::fromStdString(tokens_.accessToken)});
    co_return co_await http_->send(std::move(request));
}
