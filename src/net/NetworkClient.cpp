#include "net/NetworkClient.h"

#include "core/Errors.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

NetworkClient::NetworkClient(int idleTimeoutMs, qint64 maxBodyBytes)
    : manager_(std::make_unique<QNetworkAccessManager>()), idleTimeoutMs_(idleTimeoutMs),
      maxBodyBytes_(maxBodyBytes) {
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkClient::~NetworkClient() {
    close();
}

// Requests still under way are aborted, so whoever awaits them resumes with a failure instead of waiting
// for ever; from the event loop, once the owner has finished letting go. Qt may still have events on their
// way to the manager's internals, so it goes last.
void NetworkClient::close() {
    if (!manager_) return;
    QNetworkAccessManager* manager = manager_.release();
    QTimer::singleShot(0, manager, [manager] {
        for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
            reply->abort();
        manager->deleteLater();
    });
}

namespace {
[[noreturn]] void failTransport(const QNetworkReply& reply, const QUrl& url, bool timedOut) {
    if (reply.error() == QNetworkReply::HostNotFoundError)
        throw TransportError("Failed host lookup: '" + url.host().toStdString() + "'");
    if (timedOut) throw TransportError("No answer from " + url.host().toStdString());
    throw TransportError(reply.errorString().toStdString() + " (" + url.host().toStdString() + ")");
}
} // namespace

QCoro::Task<HttpResponse> NetworkClient::send(HttpRequest request) {
    if (!manager_) throw StateError("HTTP client is closed");
    QNetworkRequest r(request.url);
    bool credentials = request.secretBody;
    for (const auto& [name, value] : request.headers) {
        r.setRawHeader(name, value);
        credentials |= name.compare("Authorization", Qt::CaseInsensitive) == 0;
    }
    // Qt sends a request's headers and body again to wherever it is redirected; credentials must not leave
    // the origin they were meant for.
    if (credentials)
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QPointer<QNetworkReply> reply = manager_->sendCustomRequest(r, request.method, request.body);
    // The timers and the watchers of the reply belong to this call, not to the reply, which outlives it
    // until its deferred deletion: nothing may write into this frame once it is gone. They die with `idle`.
    bool timedOut = false, tooLarge = false;
    const auto giveUp = [reply, &timedOut] {
        timedOut = true;
        if (reply) reply->abort();
    };
    // A connection that stalls must not hold a refresh for ever; every byte that arrives starts the wait
    // again, so long downloads still finish.
    const auto idle = std::make_unique<QTimer>();
    idle->setSingleShot(true);
    QObject::connect(idle.get(), &QTimer::timeout, idle.get(), giveUp);
    const auto stillAlive = [timer = idle.get()] { timer->start(); };
    QObject::connect(reply.data(), &QNetworkReply::uploadProgress, idle.get(), stillAlive);
    QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, idle.get(), stillAlive);
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, idle.get(),
                     [reply, stillAlive, &tooLarge, max = maxBodyBytes_](qint64 received, qint64 total) {
                         stillAlive();
                         if (tooLarge || (received <= max && total <= max)) return;
                         tooLarge = true;
                         reply->abort();
                     });
    idle->start(idleTimeoutMs_);
    // Our own timer rather than the request's transfer timeout, which corrupts memory on Qt 6.4 when it
    // fires.
    std::unique_ptr<QTimer> limit;
    if (request.timeoutMs) {
        limit = std::make_unique<QTimer>();
        limit->setSingleShot(true);
        QObject::connect(limit.get(), &QTimer::timeout, limit.get(), giveUp);
        limit->start(*request.timeoutMs);
    }
    co_await qCoro(reply.data()).waitForFinished();
    if (!reply) throw TransportError("The connection was closed");
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply.data(), [](QNetworkReply* p) { p->deleteLater(); });
    if (tooLarge)
        throw FormatError("The answer from " + request.url.host().toStdString() + " is larger than " +
                          std::to_string(maxBodyBytes_) + " bytes");
    if (reply->error() == QNetworkReply::InsecureRedirectError)
        throw TransportError("Refused a redirect that would carry credentials or drop TLS (" +
                             request.url.host().toStdString() + ")");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Connection and proxy failures (codes below 200) spoil the answer even after its status line arrived.
    if (!status.isValid() || timedOut || (reply->error() != QNetworkReply::NoError && reply->error() < 200))
        failTransport(*reply, request.url, timedOut);
    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.append({name, value});
    co_return response;
}
