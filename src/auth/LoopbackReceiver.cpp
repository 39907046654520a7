#include "auth/LoopbackReceiver.h"

#include <QCoroSignal>

LoopbackReceiver::LoopbackReceiver() {
    for (QTcpServer* s : {&v4_, &v6_})
        connect(s, &QTcpServer::newConnection, this, [this, s] { accept(s); });
}

LoopbackReceiver::~LoopbackReceiver() {
    if (socket_) socket_->abort();
}

bool LoopbackReceiver::listen() {
    if (!v4_.listen(QHostAddress::LocalHost, 0)) return false;
    port_ = v4_.serverPort();
    // Browsers may resolve localhost to ::1 first; without IPv6 the IPv4 listener is enough.
    v6_.listen(QHostAddress::LocalHostIPv6, port_);
    return true;
}

void LoopbackReceiver::accept(QTcpServer* server) {
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        if (socket_ || request_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket_ = socket;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void LoopbackReceiver::readFrom(QTcpSocket* socket) {
    if (request_) return;
    head_ += socket->readAll();
    if (head_.size() > 64 * 1024) {
        socket->abort();
        return;
    }
    const int end = head_.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> line = head_.left(head_.indexOf("\r\n")).split(' ');
    Request r;
    r.method = line.value(0);
    const QByteArray target = line.value(1);
    const int q = target.indexOf('?');
    if (q >= 0) r.query = QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
    request_ = std::move(r);
    v4_.close();
    v6_.close();
    emit arrived();
}

QCoro::Task<LoopbackReceiver::Request> LoopbackReceiver::next() {
    if (!request_) co_await qCoro(this, &LoopbackReceiver::arrived);
    co_return *request_;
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
