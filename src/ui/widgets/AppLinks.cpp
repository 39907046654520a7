#include "ui/widgets/AppLinks.h"

#include "store/Endpoints.h"
#include "ui/theme/Text.h"

#include <QUrlQuery>

namespace {
// Ids come from the stores; encoded, they cannot reach into the address's other parts.
QString encoded(const std::string& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(qs(id)));
}

QUrl withPath(const std::string& base, const QString& path) {
    QUrl url(qs(base));
    url.setPath(url.path() + path);
    return url;
}
} // namespace

namespace AppLinks {

QUrl storePage(const PlayApp& app, const Endpoints& endpoints) {
    const QString id = encoded(app.packageName);
    if (app.platform == StorePlatform::ios)
        return withPath(endpoints.appStore, QStringLiteral("/app/id") + id);
    QUrl url = withPath(endpoints.playStore, QStringLiteral("/store/apps/details"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), id);
    url.setQuery(query);
    return url;
}

bool hasStorePage(AppStatus effective) {
    return effective == AppStatus::live;
}

QUrl consolePage(const PlayApp& app, const Endpoints& endpoints) {
    const QString id = encoded(app.packageName);
    if (app.platform == StorePlatform::ios)
        return withPath(endpoints.appStoreConnectWeb,
                        QStringLiteral("/apps/") + id + QStringLiteral("/distribution"));
    // The console's own addresses carry the developer account's number, which no API here gives; this one
    // takes the package name and leads to the app in the account the browser is signed in to.
    QUrl url = withPath(endpoints.playConsole, QStringLiteral("/apps/publish/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("package"), id);
    url.setQuery(query);
    return url;
}

} // namespace AppLinks
