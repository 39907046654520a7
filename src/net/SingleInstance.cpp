#include "net/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtDebug>

namespace {
// A copy that holds the lock may still be on its way to listening.
constexpr int kAnswerWaitMs = 2000;
// A start writes its one line at once; a peer that holds a connection open without it is let go.
constexpr int kLineWaitMs = 5000;
const QByteArray kActivate = QByteArrayLiteral("activate");
const QByteArray kOpen = QByteArrayLiteral("open ");
// The longest line: the word and a launch argument of the longest kind.
const qint64 kLineMax = kOpen.size() + qint64(kLaunchArgumentMax) + 1;

// Whether the running copy answered and took the request.
bool askRunningCopy(const QString& name, const QByteArray& line) {
    const QDeadlineTimer deadline(kAnswerWaitMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            socket.write(line);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
}
} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent),
      id_(QString::fromLatin1(
          QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16))) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
            QTimer::singleShot(kLineWaitMs, socket, &QLocalSocket::abort);
            read(socket);
        }
    });
}

void SingleInstance::read(QLocalSocket* socket) {
    // Only a process of this user can connect, but what it says is read as strictly as any outside input:
    // one line, "activate" or "open" and a launch argument; anything else is dropped unanswered.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kLineMax) socket->abort();
        return;
    }
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const QByteArray line = socket->readLine(kLineMax + 1);
    socket->disconnectFromServer();
    if (line.size() > kLineMax || !line.endsWith('\n')) return;
    const QByteArray text = line.chopped(1);
    if (text == kActivate) {
        emit activated();
    } else if (text.startsWith(kOpen)) {
        const QByteArray argument = text.mid(kOpen.size());
        if (const auto request = parseLaunchArgument(
                std::string_view(argument.constData(), static_cast<size_t>(argument.size()))))
            emit openRequested(*request);
    }
}

bool SingleInstance::claim(const std::optional<OpenRequest>& open) {
    const QString folder = instanceFolder();
    if (folder.isEmpty()) {
        qWarning("No folder of this user's own for the single-instance lock; this copy runs without one.");
        return true;
    }
    const QString name = QDir(folder).filePath(QStringLiteral("tallymere-") + id_);
    lock_ = InstanceLock::take(name + QStringLiteral(".lock"));
    if (!lock_) {
        // A copy of an earlier version comes forward whatever the line says.
        const QByteArray line =
            (open ? kOpen + QByteArray::fromStdString(launchArgument(*open)) : kActivate) + '\n';
        yieldForeground();
        if (!askRunningCopy(name, line))
            qWarning("Another copy holds this data folder but did not come forward.");
        return false;
    }
    // With the lock held, a socket left at the name is one of a copy that ended without cleaning up.
    QLocalServer::removeServer(name);
    if (!server_.listen(name))
        qWarning("This copy cannot be brought forward by later starts: %s",
                 qPrintable(server_.errorString()));
    return true;
}
