#pragma once

#include "sandbox/Forward.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sandbox {

// Makes requests whose path starts with pathPrefix misbehave, `times` times (-1: until cleared).
struct Fault {
    std::string pathPrefix;
    int status = 0; // answer with this status and the API's error body (Google's or Apple's), or `body`
    std::string body;
    int delayMs = 0;              // wait before answering (alone: then answer normally)
    bool malformed = false;       // 200 with a body that is not JSON
    bool drop = false;            // close the connection halfway through the body
    std::uint64_t inflatesTo = 0; // 200 with a gzip body that inflates to this many zero bytes
    int times = 1;
};

// The fault rules every service's requests go through, set by tests or over HTTP at /_sandbox/faults.
class FaultInjector {
public:
    explicit FaultInjector(Monitor& monitor);

    void add(Fault fault);
    void clear();

    // Applies the first rule whose prefix matches: true when it answered the request, false when the request
    // goes on to its route (no rule, or a delay alone).
    bool apply(const httplib::Request& req, httplib::Response& res);

    // POST /_sandbox/faults adds a rule given as a JSON object of Fault's fields; DELETE clears them all.
    void addRoutes(httplib::Server& server);

private:
    void addFromJson(const httplib::Request& req, httplib::Response& res);

    Monitor& monitor_;
    std::vector<Fault> faults_;
};

} // namespace sandbox
