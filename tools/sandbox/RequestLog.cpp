/*
 * Keeps one request count per path and the added latency, both guarded by a mutex borrowed from
 * the Monitor, so several server threads can call in at once.
 */
#include "sandbox/RequestLog.h"

#include "sandbox/Monitor.h"

namespace sandbox {

RequestLog::RequestLog(Monitor& monitor, int latencyMs) : monitor_(monitor), latencyMs_(latencyMs) {}

void RequestLog::record(const std::string& path) {
    std::lock_guard lock(monitor_.mutex());
    ++counts_[path];
}

int RequestLog::count(const std::string& path) const {
    std::lock_guard lock(monitor_.mutex());
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

// Matches plain text, not path segments: `/a` also counts `/ab`, and an empty prefix adds up every
// count.
int RequestLog::countUnder(const std::string& prefix) const {
    std::lock_guard lock(monitor_.mutex());
    int n = 0;
    for (const auto& [path, count] : counts_)
        if (path.compare(0, prefix.size(), prefix) == 0) n += count;
    return n;
}

std::map<std::string, int> RequestLog::counts() const {
    std::lock_guard lock(monitor_.mutex());
    return counts_;
}

void RequestLog::reset() {
    std::lock_guard lock(monitor_.mutex());
    counts_.clear();
}

void RequestLog::setLatency(int ms) {
    std::lock_guard lock(monitor_.mutex());
    latencyMs_ = ms;
}

void RequestLog::delay(const std::string& path) {
    const bool api = path.rfind("/_sandbox/", 0) != 0 && path.rfind("/o/oauth2/", 0) != 0 &&
                     path != "/token" && path.rfind("/tallymere/", 0) != 0;
    if (!api) return;
    int ms = 0;
    {
        // Copies the value and lets go of the lock before pausing; held through the pause, it
        // would block record() for every other request.
        std::lock_guard lock(monitor_.mutex());
        ms = latencyMs_;
    }
    if (ms > 0) monitor_.pause(ms);
}

} // namespace sandbox
