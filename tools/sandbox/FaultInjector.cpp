/*
 * Holds an ordered list of fault rules and applies the first one that fits a request's path. Rules
 * come from add or from a JSON body posted to the control route, which ends in the same add. apply
 * picks a rule and counts it down under the monitor's mutex, then works on its own copy, so a slow
 * or large answer never holds up other threads. The list is the only state, and clear empties it.
 */
#include "sandbox/FaultInjector.h"

#include "sandbox/GzipBomb.h"
#include "sandbox/Monitor.h"
#include "sandbox/Wire.h"

#include <httplib.h>
#include <simdjson.h>

#include <algorithm>

namespace sandbox {

namespace {

constexpr const char* kJson = "application/json; charset=UTF-8";

// Enough of an apps:search answer to look like JSON at a glance, cut off mid-value.
constexpr std::string_view kTruncated =
    R"({"apps":[{"name":"apps/com.example.habitloop","packageName":"com.exa)";

} // namespace

FaultInjector::FaultInjector(Monitor& monitor) : monitor_(monitor) {}

void FaultInjector::add(Fault fault) {
    // A stored rule with times 0 would skip the countdown in apply and so never run out, just like
    // -1.
    if (fault.times == 0) return;
    std::lock_guard lock(monitor_.mutex());
    faults_.push_back(std::move(fault));
}

void FaultInjector::clear() {
    std::lock_guard lock(monitor_.mutex());
    faults_.clear();
}

bool FaultInjector::apply(const httplib::Request& req, httplib::Response& res) {
    Fault fault;
    {
        std::lock_guard lock(monitor_.mutex());
        // Rules are tried in the order they were added, and the prefix is compared as plain text,
        // so "/v1" also fits "/v1beta/apps".
        auto it = std::find_if(faults_.begin(), faults_.end(),
                               [&](const Fault& f) { return req.path.rfind(f.pathPrefix, 0) == 0; });
        if (it == faults_.end()) return false;
        fault = *it;
        // The copy above has to come first, because erase destroys the rule. With times 2 the
        // first match leaves 1 and the second reaches 0 and removes it; a negative count is never
        // touched.
        if (it->times > 0 && --it->times == 0) faults_.erase(it);
    }
    // The delay runs before any of the answers below, so it combines with each of them. If a rule
    // sets several answers, the order of the tests decides: drop, inflatesTo, malformed, then
    // status.
    if (fault.delayMs > 0) monitor_.pause(fault.delayMs);
    if (fault.drop) {
        // Promise more than is sent, then give up: the client sees the connection close mid-body.
        res.status = 200;
        res.set_content_provider(kTruncated.size() * 4, kJson,
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // The first call has offset 0 and sends a quarter of the
                                     // promised length. The next call has a non-zero offset, and
                                     // returning false makes httplib abandon the response.
                                     if (offset > 0) return false;
                                     sink.write(kTruncated.data(), kTruncated.size());
                                     return true;
                                 });
        return true;
    }
    if (fault.inflatesTo > 0) {
        res.status = 200;
        // The compressed length is not known beforehand, so the body is sent in chunks. The size
        // is captured by value because the provider runs after apply has returned and its local
        // fault is gone.
        res.set_chunked_content_provider("application/a-gzip",
                                         [size = fault.inflatesTo](std::size_t, httplib::DataSink& sink) {
                                             streamGzipOfZeros(size, [&sink](std::string_view bytes) {
                                                 return sink.write(bytes.data(), bytes.size());
                                             });
                                             sink.done();
                                             return true;
                                         });
        return true;
    }
    if (fault.malformed) {
        res.status = 200;
        res.set_content(std::string(kTruncated), kJson);
        return true;
    }
    if (fault.status > 0) {
        res.status = fault.status;
        // The path decides whose error format is used, so a client's own error parser can read it.
        // A custom body replaces the text but keeps the status and the JSON content type.
        const std::string standard = isAppStorePath(req.path)
                                         ? appleError(fault.status)
                                         : googleError(fault.status, defaultMessage(fault.status));
        res.set_content(fault.body.empty() ? standard : fault.body, kJson);
        return true;
    }
    return false;
}

void FaultInjector::addRoutes(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    server.Post("/_sandbox/faults", [this](const Request& req, Response& res) { addFromJson(req, res); });
    server.Delete("/_sandbox/faults", [this](const Request&, Response& res) {
        clear();
        res.set_content("{}", kJson);
    });
}

void FaultInjector::addFromJson(const httplib::Request& req, httplib::Response& res) {
    auto refuse = [&](const std::string& why) {
        res.status = 400;
        res.set_content(googleError(400, why), kJson);
    };
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    // simdjson carries a parse error through get_object, so this one test catches both broken JSON
    // and valid JSON that is not an object.
    if (parser.parse(req.body).get_object().get(object)) return refuse("Body must be a JSON object.");
    Fault fault;
    // Absent fields keep Fault's defaults: {"pathPrefix":"/v1","status":503} answers 503 once and
    // then lets requests through again.
    for (auto field : object) {
        const std::string_view key = field.key;
        bool bad = false;
        if (key == "pathPrefix" || key == "body") {
            std::string_view text;
            bad = field.value.get_string().get(text);
            (key == "body" ? fault.body : fault.pathPrefix) = std::string(text);
        } else if (key == "status" || key == "delayMs" || key == "times") {
            int64_t number = 0;
            bad = field.value.get_int64().get(number);
            (key == "status"    ? fault.status
             : key == "delayMs" ? fault.delayMs
                                : fault.times) = static_cast<int>(number);
        } else if (key == "inflatesTo") {
            uint64_t number = 0;
            bad = field.value.get_uint64().get(number);
            fault.inflatesTo = number;
        } else if (key == "malformed" || key == "drop") {
            bool flag = false;
            bad = field.value.get_bool().get(flag);
            (key == "drop" ? fault.drop : fault.malformed) = flag;
        } else {
            return refuse("Unknown field: " + std::string(key));
        }
        if (bad) return refuse("Wrong type for field: " + std::string(key));
    }
    // An empty prefix would match every path. It is tested first because front() must not be
    // called on an empty string.
    if (fault.pathPrefix.empty() || fault.pathPrefix.front() != '/')
        return refuse("pathPrefix must start with '/'.");
    add(std::move(fault));
    res.status = 201;
    res.set_content("{}", kJson);
}

} // namespace sandbox
