#pragma once

#include "auth/GoogleOAuth.h"
#include "net/HttpClient.h"

#include <QObject>
#include <functional>
#include <memory>

// An HTTP client that attaches a current Google access token to every request and renews it with the
// refresh token whenever it has expired.
class AuthorisedClient : public QObject, public HttpClient {
    Q_OBJECT
public:
    AuthorisedClient(std::unique_ptr<HttpClient> http, QUrl tokenUrl, ClientIdentity client,
                     GoogleTokens tokens, std::function<DateTime()> now);

    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    void close() override;
    const GoogleTokens& tokens() const { return tokens_; }

signals:
    void renewed();

private:
    QCoro::Task<> ensureFresh();

    std::unique_ptr<HttpClient> http_;
    QUrl tokenUrl_;
    ClientIdentity client_;
    GoogleTokens tokens_;
    std::function<DateTime()> now_;
    bool renewing_ = false;
    std::exception_ptr renewError_;
};
