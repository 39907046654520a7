#pragma once

#include "sandbox/Forward.h"

#include <map>
#include <string>

namespace sandbox {

// Google Play's public store pages: live apps have one, the rest answer 404.
class StorePageService {
public:
    StorePageService(Monitor& monitor, const Catalog& catalog, const Origin& origin);

    // Answers the app's page with this status from now on, whatever the app is.
    void setStatus(const std::string& packageName, int status);

    void addRoutes(httplib::Server& server);

private:
    void storePage(const httplib::Request& req, httplib::Response& res);

    Monitor& monitor_;
    const Catalog& catalog_;
    const Origin& origin_;
    std::map<std::string, int> status_; // overrides of the store page status
};

} // namespace sandbox
