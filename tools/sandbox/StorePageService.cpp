#include "sandbox/StorePageService.h"

#include "sandbox/Catalog.h"
#include "sandbox/Monitor.h"
#include "sandbox/Origin.h"
#include "sandbox/Wire.h"

#include <httplib.h>

namespace sandbox {

StorePageService::StorePageService(Monitor& monitor, const Catalog& catalog, const Origin& origin)
    : monitor_(monitor), catalog_(catalog), origin_(origin) {}

void StorePageService::setStatus(const std::string& packageName, int status) {
    std::lock_guard lock(monitor_.mutex());
    status_[packageName] = status;
}

void StorePageService::addRoutes(httplib::Server& server) {
    server.Get("/store/apps/details",
               [this](const httplib::Request& req, httplib::Response& res) { storePage(req, res); });
}

void StorePageService::storePage(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    const Profile* app = catalog_.find(id);
    int status = 404;
    if (app) {
        // A suspended app leaves the store at once; tests may still force any status.
        const bool suspended = catalog_.suspended(*app);
        std::lock_guard lock(monitor_.mutex());
        auto override = status_.find(id);
        status = override != status_.end()                     ? override->second
                 : app->release == Release::Live && !suspended ? 200
                                                               : 404;
    }
    res.status = status;
    if (status != 200) {
        res.set_content(
            "<!DOCTYPE html><html lang=\"en\"><head><title>Not Found</title></head><body>"
            "<div id=\"error-section\">We're sorry, the requested URL was not found on this server."
            "</div></body></html>",
            "text/html; charset=utf-8");
        return;
    }
    const Profile& p = *app;
    const std::string image = origin_.url() + "/images/" + p.packageName + "/icon-0.png?w=512&amp;h=512";
    const std::string title = htmlEscape(p.displayName);
    res.set_content(
        "<!doctype html><html lang=\"" + htmlEscape(req.get_param_value("hl")) +
            "\"><head><meta charset=\"utf-8\"><title>" + title +
            " - Apps on Google Play</title><meta property=\"og:title\" content=\"" + title +
            " - Apps on Google Play\"><meta property=\"og:image\" content=\"" + image +
            "\"><meta property=\"og:url\" content=\"https://play.google.com/store/apps/details?id=" +
            p.packageName + "\"></head><body><h1 itemprop=\"name\">" + title + "</h1></body></html>",
        "text/html; charset=utf-8");
}

} // namespace sandbox
