#pragma once

#include "sandbox/Forward.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct evp_pkey_st; // OpenSSL's EVP_PKEY

namespace sandbox {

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

// A developer response to a customer review, as App Store Connect keeps it: one per review.
struct IosResponse {
    std::string id;
    std::string body;
    std::int64_t modified = 0; // seconds since 1970
    std::string state;         // PUBLISHED, or PENDING_PUBLISH after a change
};

// App Store Connect: apps, versions, customer reviews and responses, and sales reports, every request
// checked for an ES256 token signed with an issued key.
class AppStoreService {
public:
    AppStoreService(int apps, Monitor& monitor, const Origin& origin);

    // A fresh P-256 key (PKCS#8 PEM) whose tokens the App Store Connect routes accept from now on.
    AppStoreKey issueKey();
    // Tokens signed with the key are refused from now on.
    void revokeKey(const std::string& keyId);
    // The plain `asc.json` the app keeps for a key once it is connected.
    static std::string ascJson(const AppStoreKey& key);
    static std::string vendorNumber();

    const std::vector<IosApp>& apps() const { return apps_; }
    // Developer responses received and not deleted since, by review id.
    std::map<std::string, std::string> reviewResponses() const;

    void addRoutes(httplib::Server& server);

private:
    static std::vector<IosApp> makeApps(int count);
    // True when the request carries an unexpired ES256 token signed with an issued key, otherwise answers
    // 401 as Apple does.
    bool authorised(const httplib::Request& req, httplib::Response& res) const;
    // The app named by the request's first capture, or nullptr after answering 404.
    const IosApp* appOf(const httplib::Request& req, httplib::Response& res) const;
    void listApps(const httplib::Request& req, httplib::Response& res);
    void listVersions(const httplib::Request& req, httplib::Response& res);
    void listReviews(const httplib::Request& req, httplib::Response& res);
    void respond(const httplib::Request& req, httplib::Response& res);
    void readResponse(const httplib::Request& req, httplib::Response& res);
    void deleteResponse(const httplib::Request& req, httplib::Response& res);
    void sendSalesReport(const httplib::Request& req, httplib::Response& res);

    // An issued key: the issuer it belongs to and its public half.
    struct IssuedKey {
        std::string issuer;
        std::shared_ptr<evp_pkey_st> publicKey;
    };

    Monitor& monitor_;
    const Origin& origin_;
    std::vector<IosApp> apps_;
    std::map<std::string, IssuedKey> keys_; // by key id
    // The responses received, or deleted (none), by review id; they stand in for the catalogue's.
    std::map<std::string, std::optional<IosResponse>> responses_;
};

} // namespace sandbox
