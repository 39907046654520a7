#pragma once

#include "HttpClient.h"

#include <QNetworkAccessManager>
#include <memory>

// A plain HTTP client over Qt's network access.
class NetworkClient : public HttpClient {
public:
    NetworkClient();
    void close() override;
    QNetworkAccessManager* manager() const { return manager_.get(); }

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};
