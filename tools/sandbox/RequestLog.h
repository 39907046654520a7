#pragma once

#include "sandbox/Forward.h"

#include <map>
#include <string>

namespace sandbox {

// What the sandbox was asked, path by path (query excluded, faulted requests included, admin calls not), and
// the latency it adds before every API answer.
class RequestLog {
public:
    RequestLog(Monitor& monitor, int latencyMs);

    void record(const std::string& path);
    // Requests received for a path.
    int count(const std::string& path) const;
    // Requests to every path that starts with `prefix`.
    int countUnder(const std::string& prefix) const;
    // Every counted path with its number of requests.
    std::map<std::string, int> counts() const;
    void reset();

    void setLatency(int ms);
    // Waits the latency before an API answer (sign-in, the update manifest and admin calls answer at once),
    // without holding the lock.
    void delay(const std::string& path);

private:
    Monitor& monitor_;
    std::map<std::string, int> counts_;
    int latencyMs_ = 0;
};

} // namespace sandbox
