#pragma once

#include "sandbox/Forward.h"
#include "sandbox/SandboxData.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// An app the signed-in account can see in Play.
struct App {
    std::string packageName;
    std::string displayName;
};

// The generated Play apps every service reads: who they are, what each is (live, suspended, ...) and where
// its data lives, with what tests change about them.
class Catalog {
public:
    Catalog(int apps, Monitor& monitor);

    const std::vector<App>& apps() const { return apps_; }
    // The profile of a generated app; throws for any other package.
    const Profile& profile(const std::string& packageName) const;
    // nullptr for a package that is not in the catalogue.
    const Profile* find(const std::string& packageName) const;
    // The app named by the request's first capture, or nullptr after answering 404 with `notFound` as
    // Google's API would.
    const Profile* appOf(const httplib::Request& req, httplib::Response& res,
                         std::string_view notFound) const;

    // Suspension as generated unless a test overrides it.
    void suspend(const std::string& packageName, bool suspended = true);
    bool suspended(const Profile& app) const;

    // The account's currency.
    void setCurrency(std::string code);
    std::string currency() const;

private:
    static std::vector<App> makeApps(int count);

    Monitor& monitor_;
    std::vector<App> apps_;
    std::map<std::string, Profile> profiles_;
    std::map<std::string, bool> suspended_; // overrides of the generated suspension
    std::string currency_ = "USD";
};

} // namespace sandbox
