#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The one loader of network images (icons, feature graphics): a memory cache in front of Qt's disk cache.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    enum class State { loading, ready, failed };
    struct Result {
        State state = State::loading;
        QImage image;
    };

    static ImageLoader& instance();

    // The image when it is known; otherwise starts loading it once and reports `finished` when done.
    Result request(const QString& url);

signals:
    void finished(const QString& url);

private:
    ImageLoader();
    void send();
    void done(QNetworkReply* reply);

    QNetworkAccessManager* network_ = nullptr; // made on the first request sent
    QCache<QString, Result> memory_;
    QSet<QString> pending_;
    std::vector<QString> waiting_; // asked for, to be sent
};
