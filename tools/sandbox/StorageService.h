#pragma once

#include "sandbox/Forward.h"

#include <map>
#include <string>

namespace sandbox {

// Cloud Storage's JSON API for Play's report buckets: object metadata and media downloads of the monthly
// install reports.
class StorageService {
public:
    StorageService(Monitor& monitor, const Catalog& catalog, const OAuthService& oauth, const Origin& origin);

    void setBucketReadable(const std::string& bucket, bool readable);

    void addRoutes(httplib::Server& server);

private:
    void getObject(const httplib::Request& req, httplib::Response& res);

    Monitor& monitor_;
    const Catalog& catalog_;
    const OAuthService& oauth_;
    const Origin& origin_;
    std::map<std::string, bool> bucketReadable_;
};

} // namespace sandbox
