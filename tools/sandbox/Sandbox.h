#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/AdMobService.h"
#include "sandbox/Catalog.h"
#include "sandbox/FaultInjector.h"
#include "sandbox/Monitor.h"
#include "sandbox/OAuthService.h"
#include "sandbox/Origin.h"
#include "sandbox/PublisherService.h"
#include "sandbox/ReportingService.h"
#include "sandbox/RequestLog.h"
#include "sandbox/SandboxData.h"
#include "sandbox/StorageService.h"
#include "sandbox/StorePageService.h"

struct evp_pkey_st; // OpenSSL's EVP_PKEY

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// A loopback HTTP server that stands in for Google's sign-in and APIs, for integration tests and manual runs.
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

    // An App Store Connect API key as the user gets it: the `.p8` file, its key id, the team's issuer id,
    // and the vendor number of the sales reports.
    struct AppStoreKey {
        std::string issuer;
        std::string keyId;
        std::string p8;
        std::string vendor;
    };

    // An app of the App Store Connect account.
    struct IosApp {
        std::string id;
        std::string name;
        std::string bundleId;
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

    // A fresh P-256 key (PKCS#8 PEM) whose tokens the App Store Connect routes accept from now on.
    AppStoreKey issueAppStoreKey();
    // Tokens signed with the key are refused from now on.
    void revokeAppStoreKey(const std::string& keyId);
    // The plain `asc.json` the app keeps for a key once it is connected.
    static std::string ascJson(const AppStoreKey& key);
    static std::string vendorNumber();
    const std::vector<IosApp>& iosApps() const { return iosApps_; }
    // Developer responses received, by review id.
    std::map<std::string, std::string> reviewResponses() const;

    void setManifest(std::string json);
    void setManifestStatus(int status);



    // The parts every service shares.
    sandbox::Catalog& catalog() { return catalog_; }
    const sandbox::Catalog& catalog() const { return catalog_; }
    sandbox::RequestLog& requests() { return requests_; }
    sandbox::FaultInjector& faults() { return faults_; }
    sandbox::OAuthService& oauth() { return oauth_; }
    sandbox::PublisherService& publisher() { return publisher_; }
    sandbox::StorePageService& storePages() { return storePages_; }
    sandbox::StorageService& storage() { return storage_; }

    // For App Store Connect routes: true when the request carries an unexpired ES256 token signed with an
    // issued key, otherwise answers 401 as Apple does.
    bool ascAuthorised(const httplib::Request& req, httplib::Response& res);

private:
    static std::vector<IosApp> makeIosApps(int count);
    void addRoutes();
    void addAppStoreRoutes();
    void ascApps(const httplib::Request& req, httplib::Response& res);
    void ascVersions(const httplib::Request& req, httplib::Response& res);
    void ascReviews(const httplib::Request& req, httplib::Response& res);
    void ascRespond(const httplib::Request& req, httplib::Response& res);
    void ascSalesReport(const httplib::Request& req, httplib::Response& res);
    // The App Store app named by the request's first capture, or nullptr after answering 404.
    const IosApp* iosAppOf(const httplib::Request& req, httplib::Response& res) const;

    Options options_;
    mutable sandbox::Monitor monitor_;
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
    std::vector<IosApp> iosApps_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;

    std::string manifest_;
    int manifestStatus_ = 200;

    // An issued App Store Connect key: the issuer it belongs to and its public half.
    struct IssuedKey {
        std::string issuer;
        std::shared_ptr<evp_pkey_st> publicKey;
    };
    std::map<std::string, IssuedKey> ascKeys_;        // by key id
    std::map<std::string, std::string> ascResponses_; // review id -> text
};
