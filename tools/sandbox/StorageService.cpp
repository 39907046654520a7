#include "sandbox/StorageService.h"

#include "sandbox/Catalog.h"
#include "sandbox/Monitor.h"
#include "sandbox/OAuthService.h"
#include "sandbox/Origin.h"
#include "sandbox/Wire.h"

#include <httplib.h>

#include <regex>

namespace sandbox {

namespace {

constexpr const char* kJson = "application/json; charset=UTF-8";
constexpr const char* kCsv = "text/csv; charset=utf-16le";

// Cloud Storage's JSON API keeps the older error form: no "status", but an "errors" list with a reason.
std::string storageError(int code, const std::string& message, const char* reason) {
    return "{\"error\":{\"code\":" + std::to_string(code) + ",\"message\":" + jsonQuote(message) +
           ",\"errors\":[{\"message\":" + jsonQuote(message) + ",\"domain\":\"global\",\"reason\":\"" +
           reason + "\"}]}}";
}

} // namespace

StorageService::StorageService(Monitor& monitor, const Catalog& catalog, const OAuthService& oauth,
                               const Origin& origin)
    : monitor_(monitor), catalog_(catalog), oauth_(oauth),
      origin_(origin), bucketReadable_{{"pubsite_prod_111", true},
                                       {"pubsite_prod_222", true},
                                       {"pubsite_prod_333", false}} {}

void StorageService::setBucketReadable(const std::string& bucket, bool readable) {
    std::lock_guard lock(monitor_.mutex());
    bucketReadable_[bucket] = readable;
}

void StorageService::addRoutes(httplib::Server& server) {
    server.Get(R"(/storage/v1/b/([^/]+)/o/(.+))",
               [this](const httplib::Request& req, httplib::Response& res) { getObject(req, res); });
}

void StorageService::getObject(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kStorage)) return;
    const std::string bucket = req.matches[1].str();
    const std::string object = req.matches[2].str();
    auto fail = [&](int code, const std::string& message, const char* reason) {
        res.status = code;
        res.set_content(storageError(code, message, reason), kJson);
    };
    {
        std::lock_guard lock(monitor_.mutex());
        auto known = bucketReadable_.find(bucket);
        if (known == bucketReadable_.end())
            return fail(404, "The specified bucket does not exist.", "notFound");
        if (!known->second)
            return fail(
                403,
                "sandbox-user@example.com does not have storage.objects.get access to the Google Cloud "
                "Storage object. Permission 'storage.objects.get' denied on resource (or it may not "
                "exist).",
                "forbidden");
    }
    // The object name is one path segment: slashes in it must come percent-encoded.
    const std::string raw = req.target.substr(0, req.target.find('?'));
    const auto at = raw.find("/o/");
    const bool encoded = at != std::string::npos && raw.find('/', at + 3) == std::string::npos;

    static const std::regex report(R"(stats/installs/installs_(.+)_(\d{4})(\d{2})_(overview|country)\.csv)");
    std::smatch m;
    const Profile* app = nullptr;
    if (encoded && std::regex_match(object, m, report)) {
        const Profile* named = catalog_.find(m[1].str());
        if (named && named->bucket == bucket &&
            hasReport(*named, std::stoi(m[2].str()), static_cast<unsigned>(std::stoi(m[3].str()))))
            app = named;
    }
    if (!app) return fail(404, "No such object: " + bucket + "/" + object, "notFound");

    const int year = std::stoi(m[2].str());
    const auto month = static_cast<unsigned>(std::stoi(m[3].str()));
    const std::string bytes =
        utf16le(m[4] == "overview" ? overviewCsv(*app, year, month) : countryCsv(*app, year, month));
    if (req.get_param_value("alt") == "media") {
        res.set_content(bytes, kCsv);
        return;
    }
    // Without alt=media the API describes the object instead of sending it.
    const std::string generation = std::to_string(1700000000000000 + year * 100 + month);
    const std::string written = isoDay(today()) + "T04:12:31.512Z";
    res.set_content(
        "{\"kind\":\"storage#object\",\"id\":" + jsonQuote(bucket + "/" + object + "/" + generation) +
            ",\"name\":" + jsonQuote(object) + ",\"bucket\":" + jsonQuote(bucket) + ",\"generation\":" +
            jsonQuote(generation) + ",\"metageneration\":\"1\",\"contentType\":" + jsonQuote(kCsv) +
            ",\"storageClass\":\"STANDARD\",\"size\":" + jsonQuote(std::to_string(bytes.size())) +
            ",\"mediaLink\":" +
            jsonQuote(origin_.url() + "/storage/v1/b/" + bucket + "/o/" + urlEncode(object) +
                      "?generation=" + generation + "&alt=media") +
            ",\"timeCreated\":" + jsonQuote(written) + ",\"updated\":" + jsonQuote(written) + "}",
        kJson);
}

} // namespace sandbox
