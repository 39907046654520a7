#pragma once

#include "net/HttpClient.h"

#include <QNetworkAccessManager>
#include <memory>

// A plain HTTP client over Qt's network access.
class NetworkClient : public HttpClient {
public:
    NetworkClient();
    ~NetworkClient() override;
    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    void close() override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};
