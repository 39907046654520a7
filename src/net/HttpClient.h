#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>
#include <optional>

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The body carries secrets (a refresh token, a client secret, a code verifier): like a request with an
    // Authorization header, it never follows a redirect to another origin.
    bool secretBody = false;
    // Only where a caller names a time limit; none means wait as long as the server takes.
    std::optional<int> timeoutMs;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray& name) const;
};

// An HTTP client that its owner closes when it drops it. Transport failures raise `TransportError`;
// every HTTP status, errors included, comes back as a response.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
    virtual void close() = 0;
};

// Closes a client when the work that uses it ends, however it ends.
struct ClosesClient {
    HttpClient& client;
    ~ClosesClient() { client.close(); }
};
