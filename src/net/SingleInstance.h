#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// One running copy per user and data folder: a second start asks the first to come forward and stands down,
// so two copies never write the same files.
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
    QString name_;
    QLocalServer server_;
};
