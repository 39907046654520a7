#pragma once

#include "net/InstanceLock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

// One running copy per user and data folder: a second start asks the first to come forward and stands down,
// so two copies never write the same files. A lock file decides which copy runs; the socket beside it, in a
// folder only the user can write, carries the requests to come forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the data folder the copy works on.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);

    // True when this is the only copy and now answers later starts; false when another copy runs and was
    // asked to come forward.
    bool claim();

signals:
    // A later start asked this copy to come forward.
    void activated();

private:
    QString id_;
    // Let go of after the server has closed.
    std::unique_ptr<InstanceLock> lock_;
    QLocalServer server_;
};
