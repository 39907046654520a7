#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

// Holds a fake operation until the test lets it go on; waiters resume from the event loop, not inside
// `open`. A signal of its own, since awaiting QTimer's private-signal timeout binds a null reference.
class Gate : public QObject {
    Q_OBJECT
public:
    void close() { opened_ = false; }
    void open() {
        opened_ = true;
        QTimer::singleShot(0, this, &Gate::released);
    }
    QCoro::Task<> pass() {
        if (!opened_) co_await qCoro(this, &Gate::released);
    }

signals:
    void released();

private:
    bool opened_ = true;
};
