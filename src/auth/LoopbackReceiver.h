#pragma once

#include "core/Errors.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The wait for the browser ended because the sign-in was abandoned.
class SignInCancelled : public AppError {
public:
    SignInCancelled();
};

// Receives the browser's redirect on the loopback interface. Only a request for the redirect's path that
// carries the sign-in's state ends the wait: any local program can connect, so everything else is answered
// 400 and the receiver listens on. Connections that stay idle, close at once or send endless headers hold up
// nothing.
class LoopbackReceiver : public QObject {
    Q_OBJECT
public:
    // How long a connection may take to send its request's head; a browser sends it at once.
    static constexpr int kHeadTimeoutMs = 5'000;
    // Connections still sending their request; beyond these the oldest goes.
    static constexpr size_t kMaxPending = 16;

    explicit LoopbackReceiver(QString state, int headTimeoutMs = kHeadTimeoutMs);
    ~LoopbackReceiver() override;

    // Listens on 127.0.0.1 only, on a port the system chooses: the IPv6 twin of that port may belong to
    // another user, and a browser could try it first for "localhost" (RFC 8252 §8.3).
    bool listen();
    // The address the browser is sent back to, once listening.
    std::string redirectUri() const;

    struct Request {
        QByteArray method;
        QUrlQuery query;
    };
    // The redirect; no time limit. Throws SignInCancelled once `cancel` is called first.
    QCoro::Task<Request> next();
    // Stops listening and ends the wait; does nothing once the redirect has arrived.
    void cancel();
    // Answers the redirect and stops listening.
    void answer(int status, const QByteArray& contentType, const QByteArray& body);

signals:
    void arrived();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    bool isRedirect(const QByteArray& target) const;
    void stop();

    // Connections still sending their request, oldest first, with what each has sent so far.
    using Pending = std::vector<std::pair<QTcpSocket*, QByteArray>>;
    void drop(QTcpSocket* socket);
    Pending::iterator pendingOf(QTcpSocket* socket);

    QString state_;
    int headTimeoutMs_;
    QTcpServer server_;
    Pending pending_;
    QTcpSocket* socket_ = nullptr;
    std::optional<Request> request_;
    bool cancelled_ = false;
};
