#include "ui/artwork/ImageLoader.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

namespace {
constexpr qsizetype kMemoryBytes = 64 * 1024 * 1024;
constexpr qint64 kDiskBytes = 100 * 1024 * 1024;
} // namespace

ImageLoader& ImageLoader::instance() {
    static ImageLoader* loader = new ImageLoader; // lives as long as the application object
    return *loader;
}

ImageLoader::ImageLoader()
    : QObject(QCoreApplication::instance()), network_(new QNetworkAccessManager(this)) {
    memory_.setMaxCost(kMemoryBytes);
    auto* disk = new QNetworkDiskCache(network_);
    disk->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                            QStringLiteral("/images"));
    disk->setMaximumCacheSize(kDiskBytes);
    network_->setCache(disk);
    connect(network_, &QNetworkAccessManager::finished, this, &ImageLoader::done);
}

ImageLoader::Result ImageLoader::request(const QString& url) {
    if (const Result* known = memory_.object(url)) return *known;
    if (!pending_.contains(url)) {
        const QUrl address(url);
        if (!address.isValid() || address.scheme().isEmpty()) {
            memory_.insert(url, new Result{State::failed, {}}, 1);
            return {State::failed, {}};
        }
        pending_.insert(url);
        QNetworkRequest req(address);
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        network_->get(req)->setProperty("imageUrl", url);
    }
    return {};
}

void ImageLoader::done(QNetworkReply* reply) {
    reply->deleteLater();
    const QString url = reply->property("imageUrl").toString();
    pending_.remove(url);
    QImage image;
    if (reply->error() == QNetworkReply::NoError) image.loadFromData(reply->readAll());
    auto* result = image.isNull() ? new Result{State::failed, {}} : new Result{State::ready, image};
    memory_.insert(url, result, std::max<qsizetype>(1, image.sizeInBytes()));
    emit finished(url);
}
