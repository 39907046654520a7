/*
 * Fetches network images once per address and keeps the outcome in memory, failures included. A
 * caller asks with request(); an unknown address goes into pending_ and waiting_, and a zero timer
 * lets send() hand the whole batch to the network manager. done() then stores the result and emits
 * finished(url), on which the caller asks again and gets it from memory.
 */
#include "ui/artwork/ImageLoader.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

namespace {
constexpr qsizetype kMemoryBytes = 64 * 1024 * 1024;
constexpr qint64 kDiskBytes = 100 * 1024 * 1024;
} // namespace

ImageLoader& ImageLoader::instance() {
    static ImageLoader* loader = new ImageLoader; // lives as long as the application object
    return *loader;
}

// The application object must exist before the first instance() call, since it becomes the parent
// that deletes the loader.
ImageLoader::ImageLoader() : QObject(QCoreApplication::instance()) {
    memory_.setMaxCost(kMemoryBytes);
}

ImageLoader::Result ImageLoader::request(const QString& url) {
    if (const Result* known = memory_.object(url)) return *known;
    if (!pending_.contains(url)) {
        const QUrl address(url);
        // Such an address fails at once, without a finished signal.
        if (!address.isValid() || address.scheme().isEmpty()) {
            memory_.insert(url, new Result{State::failed, {}}, 1);
            return {State::failed, {}};
        }
        pending_.insert(url);
        waiting_.push_back(url);
        // Sent once the paint that asked is done: a first frame does not wait for the network stack.
        if (waiting_.size() == 1) QTimer::singleShot(0, this, &ImageLoader::send);
    }
    return {};
}

void ImageLoader::send() {
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        auto* disk = new QNetworkDiskCache(network_);
        disk->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                QStringLiteral("/images"));
        disk->setMaximumCacheSize(kDiskBytes);
        network_->setCache(disk);
        connect(network_, &QNetworkAccessManager::finished, this, &ImageLoader::done);
    }
    // Emptying waiting_ here makes the next request the first of a new batch, which starts the
    // timer again.
    for (const QString& url : std::exchange(waiting_, {})) {
        QNetworkRequest req{QUrl(url)};
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        network_->get(req)->setProperty("imageUrl", url);
    }
}

void ImageLoader::done(QNetworkReply* reply) {
    reply->deleteLater();
    const QString url = reply->property("imageUrl").toString();
    pending_.remove(url);
    QImage image;
    if (reply->error() == QNetworkReply::NoError) image.loadFromData(reply->readAll());
    auto* result = image.isNull() ? new Result{State::failed, {}} : new Result{State::ready, image};
    // The cost is the image's bytes: a 512×512 image at 4 bytes a pixel costs 1 MiB, so 64 of them
    // fill the cache.
    memory_.insert(url, result, std::max<qsizetype>(1, image.sizeInBytes()));
    emit finished(url);
}
