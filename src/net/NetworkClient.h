#pragma once

#include "net/HttpClient.h"

#include <QNetworkAccessManager>
#include <memory>

// A plain HTTP client over Qt's network access.
class NetworkClient : public HttpClient {
public:
    // How long an answer may go without a byte arriving before the request fails as a transport failure.
    static constexpr int kIdleTimeoutMs = 60'000;
    // More than any answer of the APIs used; a larger one fails rather than filling memory.
    static constexpr qint64 kMaxBodyBytes = qint64(256) << 20;

    explicit NetworkClient(int idleTimeoutMs = kIdleTimeoutMs, qint64 maxBodyBytes = kMaxBodyBytes);
    ~NetworkClient() override;
    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    void close() override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    int idleTimeoutMs_;
    qint64 maxBodyBytes_;
};
