#include "net/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <QtDebug>

namespace {
// A copy that holds the lock may still be on its way to listening.
constexpr int kAnswerWaitMs = 2000;

// Whether the running copy answered and took the request.
bool askRunningCopy(const QString& name) {
    const QDeadlineTimer deadline(kAnswerWaitMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            socket.write("activate\n");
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
            emit activated();
        }
    });
}

bool SingleInstance::claim() {
    const QString folder = instanceFolder();
    if (folder.isEmpty()) {
        qWarning("No folder of this user's own for the single-instance lock; this copy runs without one.");
        return true;
    }
    const QString name = QDir(folder).filePath(QStringLiteral("tallymere-") + id_);
    lock_ = InstanceLock::take(name + QStringLiteral(".lock"));
    if (!lock_) {
        if (!askRunningCopy(name)) qWarning("Another copy holds this data folder but did not come forward.");
        return false;
    }
    // With the lock held, a socket left at the name is one of a copy that ended without cleaning up.
    QLocalServer::removeServer(name);
    if (!server_.listen(name))
        qWarning("This copy cannot be brought forward by later starts: %s",
                 qPrintable(server_.errorString()));
    return true;
}
