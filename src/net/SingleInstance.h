#pragma once

#include "core/OpenRequest.h"
#include "net/InstanceLock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QLocalSocket;

// One running copy per user and data folder: a second start asks the first to come forward, and to open what
// it was started for, and stands down, so two copies never write the same files. A lock file decides which
// copy runs; the socket beside it, in a folder only the user can write, carries the requests.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the data folder the copy works on.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);

    // True when this is the only copy and now answers later starts; false when another copy runs and was
    // asked to come forward, and to open `open` when there is one.
    bool claim(const std::optional<OpenRequest>& open = std::nullopt);

signals:
    // A later start asked this copy to come forward.
    void activated();
    // A later start asked this copy to come forward and open this.
    void openRequested(const OpenRequest& request);

private:
    void read(QLocalSocket* socket);

    QString id_;
    // Let go of after the server has closed.
    std::unique_ptr<InstanceLock> lock_;
    QLocalServer server_;
};
