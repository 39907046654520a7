/*
 * Runs a one-shot HTTP server on the loopback interface that waits for the browser's redirect. The
 * calls go listen, redirectUri, next, answer. Each connection gathers its bytes in pending_ until
 * the head is complete; the first valid redirect moves to request_ and socket_, closes the port
 * and wakes next. cancel wakes it through the same signal but leaves request_ empty, which next
 * turns into SignInCancelled. Whatever ends a connection first takes it out of pending_, so the
 * disconnection that follows finds nothing left to do.
 */
#include "auth/LoopbackReceiver.h"

#include "core/l10n.h"

#include <QCoroSignal>
#include <QTimer>
#include <algorithm>

namespace {
constexpr qsizetype kMaxHead = 64 * 1024;
// The browser comes back to the root of the redirect address.
const QByteArray kRedirectPath = "/";
const QByteArray kNotTheRedirect =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tallymere</title>"
    "</head><body><p>This is not a sign-in answer.</p></body></html>";

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    default:
        return "Internal Server Error";
    }
}

// Sends the whole answer and closes; the socket goes once it is closed.
void respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body) {
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status);
    reply += "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
    if (!contentType.isEmpty()) reply += "Content-Type: " + contentType + "\r\n";
    reply += "\r\n" + body;
    // Connected before the write, so that a disconnection during the calls below still frees the
    // socket.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(reply);
    socket->flush();
    // Unlike abort, this lets Qt write out the buffered bytes before closing.
    socket->disconnectFromHost();
}
} // namespace

LoopbackReceiver::LoopbackReceiver(QString state, int headTimeoutMs)
    : state_(std::move(state)), headTimeoutMs_(headTimeoutMs) {
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackReceiver::accept);
}

LoopbackReceiver::~LoopbackReceiver() {
    if (socket_) socket_->abort();
    // Aborting reports a disconnection, which would change the list under the loop.
    const auto pending = std::exchange(pending_, {});
    for (const auto& [socket, head] : pending)
        socket->abort();
}

bool LoopbackReceiver::listen() {
    return server_.listen(QHostAddress::LocalHost, 0);
}

std::string LoopbackReceiver::redirectUri() const {
    // The port is known only after listen. The numeric address matches the IPv4 binding, which
    // "localhost" might not.
    return "http://127.0.0.1:" + std::to_string(server_.serverPort());
}

void LoopbackReceiver::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // A connection may have been queued before the port closed; once the redirect is in, it is
        // turned away.
        if (request_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A full list must not keep the browser out: the connection that has waited longest goes.
        if (pending_.size() >= kMaxPending) drop(pending_.front().first);
        // The server owns its sockets at first; as a child of the receiver, the socket is freed
        // with it at the latest.
        socket->setParent(this);
        pending_.emplace_back(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        // Runs once from the moment of acceptance and is not restarted by new bytes, so a slow
        // trickle ends too. With the socket as context, the timer lapses when the socket is
        // deleted.
        QTimer::singleShot(headTimeoutMs_, socket, [this, socket] { drop(socket); });
        // Bytes may have come in before readyRead was connected, and no further signal need follow
        // for them.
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
    // Erased before the abort, because abort emits disconnected at once and re-enters this method,
    // which then returns early.
    pending_.erase(it);
    socket->abort();
    socket->deleteLater();
}

bool LoopbackReceiver::isRedirect(const QByteArray& target) const {
    const qsizetype q = target.indexOf('?');
    if (q < 0 || target.left(q) != kRedirectPath) return false;
    const QUrlQuery query(QString::fromUtf8(target.mid(q + 1)));
    // "/?state=abc&code=x" passes when state_ is "abc". Presence is tested separately, since
    // queryItemValue gives the same empty text for a missing key as for an empty one.
    return query.hasQueryItem("state") && query.queryItemValue("state", QUrl::FullyDecoded) == state_;
}

void LoopbackReceiver::readFrom(QTcpSocket* socket) {
    if (request_) return;
    const auto it = pendingOf(socket);
    if (it == pending_.end()) return;
    QByteArray& head = it->second;
    head += socket->readAll();
    // Searches all bytes gathered so far, so a blank line split across two reads is still found.
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxHead) drop(socket);
        return;
    }
    // "GET /?code=x HTTP/1.1" splits into method, target and version. value() yields an empty
    // array for a missing part, so a malformed line ends in the 400 below.
    const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = line.value(1);
    // Invalidates `head`, so everything needed from it has been copied by now. It also keeps stop
    // from aborting this socket before it is answered.
    pending_.erase(it);
    if (!isRedirect(target)) {
        respond(socket, 400, "text/html; charset=utf-8", kNotTheRedirect);
        return;
    }
    request_ = Request{line.value(0), QUrlQuery(QString::fromUtf8(target.mid(target.indexOf('?') + 1)))};
    socket_ = socket;
    stop();
    // Comes last: a waiter that resumes here finds the request and its socket in place.
    emit arrived();
}

// Closes the port and lets go of every connection still sending.
void LoopbackReceiver::stop() {
    server_.close();
    for (const auto& [socket, ignored] : std::exchange(pending_, {})) {
        socket->abort();
        socket->deleteLater();
    }
}

QCoro::Task<LoopbackReceiver::Request> LoopbackReceiver::next() {
    // If the redirect or a cancellation came first, the signal has already passed and waiting for
    // it would never end.
    if (!request_ && !cancelled_) co_await qCoro(this, &LoopbackReceiver::arrived);
    if (!request_) throw SignInCancelled();
    co_return *request_;
}

void LoopbackReceiver::cancel() {
    if (request_ || cancelled_) return;
    cancelled_ = true;
    stop();
    emit arrived();
}

void LoopbackReceiver::answer(int status, const QByteArray& contentType, const QByteArray& body) {
    // Null before the redirect and after the first answer, so a second call does nothing.
    if (!socket_) return;
    // The socket outlives the receiver until its answer is on the wire.
    QTcpSocket* socket = std::exchange(socket_, nullptr);
    socket->setParent(nullptr);
    respond(socket, status, contentType, body);
}

SignInCancelled::SignInCancelled() : AppError(L10n::t("Giriş iptal edildi.", "Sign-in was cancelled.")) {}
