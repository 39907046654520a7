#include "NetworkClient.h"

#include "Errors.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>

NetworkClient::NetworkClient() : manager_(std::make_unique<QNetworkAccessManager>()) {
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void NetworkClient::close() {
    manager_.reset();
}

namespace {
[[noreturn]] void failTransport(const QNetworkReply& reply, const QUrl& url, bool timedOut) {
    if (reply.error() == QNetworkReply::HostNotFoundError)
        throw TransportError("Failed host lookup: '" + url.host().toStdString() + "'");
    if (timedOut) throw TransportError("TimeoutException: no answer from " + url.host().toStdString());
    throw TransportError("SocketException: " + reply.errorString().toStdString() + " (" +
                         url.host().toStdString() + ")");
}
} // namespace

QCoro::Task<HttpResponse> NetworkClient::send(HttpRequest request) {
    if (!manager_) throw StateError("HTTP client is closed");
    QNetworkRequest r(request.url);
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    if (request.timeoutMs) r.setTransferTimeout(*request.timeoutMs);
    QPointer<QNetworkReply> reply =
        manager_->sendCustomRequest(r, request.method, request.body.isEmpty() ? QByteArray() : request.body);
    co_await qCoro(reply.data()).waitForFinished();
    if (!reply) throw TransportError("SocketException: the connection was closed");
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply.data(), [](QNetworkReply* p) { p->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || reply->error() == QNetworkReply::OperationCanceledError)
        failTransport(*reply, request.url, reply->error() == QNetworkReply::OperationCanceledError);
    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.append({name, value});
    co_return response;
}
