#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

// Stands in for a screen reader on the AT-SPI bus, listening as Orca does: it registers for objects that
// become showing and asks each one for its role and name. Every call is asynchronous and waited for with the
// event loop running, since the app under test answers from this same thread.
class ScreenReader : public QObject {
    Q_OBJECT
public:
    // AT-SPI's role number for a notification (ATSPI_ROLE_NOTIFICATION).
    static constexpr quint32 kNotification = 101;

    struct Heard {
        quint32 role;
        QString name;
        bool operator==(const Heard&) const = default;
    };

    ~ScreenReader() override;

    // Joins the session's accessibility bus, waits for this app there and listens; the reason when it cannot.
    QString start(int ms);
    // Waits until every object this app has shown so far is heard; false when that takes longer than `ms`.
    bool settle(int ms);
    const std::vector<Heard>& heard() const { return heard_; }
    void forget() { heard_.clear(); }

private slots:
    void stateChanged(const QDBusMessage& event);

private:
    QString findApp(QDeadlineTimer deadline);
    void ask(const QDBusMessage& question, const std::function<void(const QDBusMessage&)>& answered);

    QTemporaryDir runtime_;
    QDBusConnection bus_{QString()};
    QString app_;
    int asking_ = 0;
    std::vector<Heard> heard_;
};
