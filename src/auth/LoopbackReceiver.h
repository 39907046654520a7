#pragma once

#include "core/Errors.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The wait for the browser ended because the sign-in was abandoned.
class SignInCancelled : public AppError {
public:
    SignInCancelled();
};

// Receives the browser's redirect on the loopback interface: the first complete request ends the wait.
// Connections that stay idle, close at once or send endless headers hold up nothing.
class LoopbackReceiver : public QObject {
    Q_OBJECT
public:
    LoopbackReceiver();
    ~LoopbackReceiver() override;

    // Listens on 127.0.0.1 and, where the system has it, ::1, on one port the system chooses.
    bool listen();
    quint16 port() const { return port_; }

    struct Request {
        QByteArray method;
        QUrlQuery query;
    };
    // The first request that arrives; no time limit. Throws SignInCancelled once `cancel` is called first.
    QCoro::Task<Request> next();
    // Stops listening and ends the wait; does nothing once a request has arrived.
    void cancel();
    // Answers that request and stops listening.
    void answer(int status, const QByteArray& contentType, const QByteArray& body);

signals:
    void arrived();

private:
    void accept(QTcpServer* server);
    void readFrom(QTcpSocket* socket);

    QTcpServer v4_, v6_;
    quint16 port_ = 0;
    // Connections still sending their request, with what each has sent so far.
    using Pending = std::vector<std::pair<QTcpSocket*, QByteArray>>;
    void drop(QTcpSocket* socket);
    Pending::iterator pendingOf(QTcpSocket* socket);

    Pending pending_;
    QTcpSocket* socket_ = nullptr;
    std::optional<Request> request_;
    bool cancelled_ = false;
};
