#include "auth/LoopbackReceiver.h"

#include "core/l10n.h"

#include <QCoroSignal>
#include <algorithm>

LoopbackReceiver::LoopbackReceiver() {
    for (QTcpServer* s : {&v4_, &v6_})
        connect(s, &QTcpServer::newConnection, this, [this, s] { accept(s); });
}

LoopbackReceiver::~LoopbackReceiver() {
    if (socket_) socket_->abort();
    // Aborting reports a disconnection, which would change the list under the loop.
    const auto pending = std::exchange(pending_, {});
    for (const auto& [socket, head] : pending)
        socket->abort();
}

bool LoopbackReceiver::listen() {
    if (!v4_.listen(QHostAddress::LocalHost, 0)) return false;
    port_ = v4_.serverPort();
    // Browsers may resolve localhost to ::1 first; without IPv6 the IPv4 listener is enough.
    v6_.listen(QHostAddress::LocalHostIPv6, port_);
    return true;
}

namespace {
constexpr qsizetype kMaxHead = 64 * 1024;
constexpr size_t kMaxPending = 16;
} // namespace

void LoopbackReceiver::accept(QTcpServer* server) {
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        if (request_ || pending_.size() >= kMaxPending) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        pending_.emplace_back(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        readFrom(socket);
    }
}

LoopbackReceiver::Pending::iterator LoopbackReceiver::pendingOf(QTcpSocket* socket) {
    return std::find_if(pending_.begin(), pending_.end(),
                        [socket](const auto& entry) { return entry.first == socket; });
}

void LoopbackReceiver::drop(QTcpSocket* socket) {
    const auto it = pendingOf(socket);
    if (it == pending_.end()) return;
    pending_.erase(it);
    socket->abort();
    socket->deleteLater();
}

void LoopbackReceiver::readFrom(QTcpSocket* socket) {
    if (request_) return;
    const auto it = pendingOf(socket);
    if (it == pending_.end()) return;
    QByteArray& head = it->second;
    head += socket->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxHead) drop(socket);
        return;
    }
    const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
    Request r;
    r.method = line.value(0);
    const QByteArray target = line.value(1);
    const qsizetype q = target.indexOf('?');
    if (q >= 0) r.query = QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
    request_ = std::move(r);
    // This connection gets the answer; every other one goes.
    pending_.erase(it);
    socket_ = socket;
    for (const auto& [other, ignored] : std::exchange(pending_, {})) {
        other->abort();
        other->deleteLater();
    }
    v4_.close();
    v6_.close();
    emit arrived();
}

QCoro::Task<LoopbackReceiver::Request> LoopbackReceiver::next() {
    if (!request_ && !cancelled_) co_await qCoro(this, &LoopbackReceiver::arrived);
    if (!request_) throw SignInCancelled();
    co_return *request_;
}

void LoopbackReceiver::cancel() {
    if (request_ || cancelled_) return;
    cancelled_ = true;
    v4_.close();
    v6_.close();
    for (const auto& [socket, ignored] : std::exchange(pending_, {})) {
        socket->abort();
        socket->deleteLater();
    }
    emit arrived();
}

void LoopbackReceiver::answer(int status, const QByteArray& contentType, const QByteArray& body) {
    if (!socket_) return;
    QByteArray reply =
        "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Internal Server Error");
    reply += "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
    if (!contentType.isEmpty()) reply += "Content-Type: " + contentType + "\r\n";
    reply += "\r\n" + body;
    // The socket outlives the receiver until its answer is on the wire.
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->setParent(nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(reply);
    socket->flush();
    socket->disconnectFromHost();
}

SignInCancelled::SignInCancelled() : AppError(L10n::t("Giriş iptal edildi.", "Sign-in was cancelled.")) {}
