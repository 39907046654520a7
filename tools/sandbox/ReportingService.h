#pragma once

#include "sandbox/Forward.h"

namespace sandbox {

// Play Developer Reporting: the apps the account sees, the crash and ANR metric sets, error issues and
// error reports, all generated from the catalogue.
class ReportingService {
public:
    ReportingService(const Catalog& catalog, const OAuthService& oauth);

    void addRoutes(httplib::Server& server);

private:
    void searchApps(const httplib::Request& req, httplib::Response& res);
    void metricSet(const httplib::Request& req, httplib::Response& res);
    void queryMetricSet(const httplib::Request& req, httplib::Response& res);
    void searchIssues(const httplib::Request& req, httplib::Response& res);
    void searchReports(const httplib::Request& req, httplib::Response& res);

    const Catalog& catalog_;
    const OAuthService& oauth_;
};

} // namespace sandbox
