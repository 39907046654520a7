#pragma once

#include "sandbox/AdMobService.h"
#include "sandbox/AppStoreService.h"
#include "sandbox/Catalog.h"
#include "sandbox/FaultInjector.h"
#include "sandbox/ManifestService.h"
#include "sandbox/Monitor.h"
#include "sandbox/OAuthService.h"
#include "sandbox/Origin.h"
#include "sandbox/PublisherService.h"
#include "sandbox/ReportingService.h"
#include "sandbox/RequestLog.h"
#include "sandbox/StorageService.h"
#include "sandbox/StorePageService.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
} // namespace httplib

// A loopback HTTP server that stands in for Google's sign-in and APIs and for App Store Connect, for
// integration tests and manual runs. It serves one service object per API, all reading the same generated
// catalogue; every request goes through the request log and the fault injector first.
class Sandbox {
public:
    // How the server starts; the rest can be changed while it runs.
    struct Options {
        int apps = 12;
        int port = 0; // 0: the system picks a free port
        bool autoApprove = false;
        int latencyMs = 0; // added before every API answer, for benchmarks
        int iosApps = 4;   // apps of the App Store Connect account
    };

    Sandbox();
    explicit Sandbox(Options options);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Binds 127.0.0.1 and serves on background threads; false when the port cannot be bound.
    bool start();
    void stop();
    int port() const { return origin_.port(); }
    std::string baseUrl() const { return origin_.url(); }

    // What the app reads to find its services, all pointed here.
    std::string endpointsJson() const;
    // A Desktop OAuth client file as the Cloud Console downloads it.
    std::string clientJson() const;

    // The parts tests set up and inspect.
    sandbox::Catalog& catalog() { return catalog_; }
    const sandbox::Catalog& catalog() const { return catalog_; }
    sandbox::RequestLog& requests() { return requests_; }
    sandbox::FaultInjector& faults() { return faults_; }
    sandbox::OAuthService& oauth() { return oauth_; }
    sandbox::PublisherService& publisher() { return publisher_; }
    sandbox::StorePageService& storePages() { return storePages_; }
    sandbox::StorageService& storage() { return storage_; }
    sandbox::AppStoreService& appStore() { return appStore_; }
    sandbox::ManifestService& manifest() { return manifest_; }

private:
    void addRoutes();

    Options options_;
    sandbox::Monitor monitor_;
    sandbox::Origin origin_;
    sandbox::Catalog catalog_;
    sandbox::RequestLog requests_;
    sandbox::FaultInjector faults_;
    sandbox::OAuthService oauth_;
    sandbox::ReportingService reporting_;
    sandbox::PublisherService publisher_;
    sandbox::StorePageService storePages_;
    sandbox::StorageService storage_;
    sandbox::AdMobService admob_;
    sandbox::AppStoreService appStore_;
    sandbox::ManifestService manifest_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};
