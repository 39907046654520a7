#include "store/Endpoints.h"

#include "store/LocalFiles.h"

#include <QUrl>
#include <simdjson.h>

namespace {
void apply(simdjson::dom::object o, const char* key, std::string& target) {
    std::string_view value;
    if (o[key].get_string().get(value)) return;
    QUrl url(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return;
    std::string v(value);
    while (!v.empty() && v.back() == '/')
        v.pop_back();
    target = std::move(v);
}
} // namespace

Endpoints Endpoints::fromJson(std::string_view text) {
    Endpoints e;
    simdjson::dom::parser parser;
    simdjson::dom::object o;
    if (parser.parse(text.data(), text.size()).get_object().get(o)) return e;
    apply(o, "googleAuth", e.googleAuth);
    apply(o, "googleToken", e.googleToken);
    apply(o, "reporting", e.reporting);
    apply(o, "androidPublisher", e.androidPublisher);
    apply(o, "storage", e.storage);
    apply(o, "admob", e.admob);
    apply(o, "playStore", e.playStore);
    apply(o, "appStoreConnectApi", e.appStoreConnectApi);
    apply(o, "appStore", e.appStore);
    apply(o, "appStoreConnectWeb", e.appStoreConnectWeb);
    apply(o, "playConsole", e.playConsole);
    apply(o, "cloudConsole", e.cloudConsole);
    apply(o, "productSite", e.productSite);
    return e;
}

Endpoints Endpoints::load(const LocalFiles& files) {
    try {
        if (auto text = files.tryReadNow(QStringLiteral("endpoints.json"))) return fromJson(*text);
    } catch (const FileError&) {
    }
    return {};
}
