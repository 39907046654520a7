#include "net/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// Private to the user: the runtime folder when there is one, else a socket only its owner may use.
QString socketName(const QString& key) {
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QStringLiteral("tallymere-") + id
                             : QDir(runtime).filePath(QStringLiteral("tallymere-") + id);
}

// Whether a running copy answered and took the request.
bool askRunningCopy(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000)) return false;
    socket.write("activate\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}
} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), name_(socketName(key)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit activated();
        }
    });
}

bool SingleInstance::claim() {
    if (askRunningCopy(name_)) return false;
    if (server_.listen(name_)) return true;
    // Nobody answered, so what is left is the socket of a copy that ended without cleaning up; unless
    // another copy started in between.
    if (askRunningCopy(name_)) return false;
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}
