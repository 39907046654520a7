#pragma once

#include "sandbox/Forward.h"

#include <string>

namespace sandbox {

// AdMob: the publisher account, its apps, and network reports of their earnings.
class AdMobService {
public:
    AdMobService(const Catalog& catalog, const OAuthService& oauth);

    static std::string publisherId();
    // The AdMob app that belongs to no store listing.
    static std::string unlinkedAppId();

    void addRoutes(httplib::Server& server);

private:
    // True when the request is authorised for the first capture's account, otherwise answers as AdMob does.
    bool ownAccount(const httplib::Request& req, httplib::Response& res) const;
    void accounts(const httplib::Request& req, httplib::Response& res);
    void listApps(const httplib::Request& req, httplib::Response& res);
    void networkReport(const httplib::Request& req, httplib::Response& res);

    const Catalog& catalog_;
    const OAuthService& oauth_;
};

} // namespace sandbox
