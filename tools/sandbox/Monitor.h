#pragma once

#include <condition_variable>
#include <mutex>

namespace sandbox {

// The one lock every part of the sandbox keeps its state under, each holding it only briefly, and the waits
// (fault delays, added latency) that let it go while they last and end early when the server stops.
class Monitor {
public:
    std::mutex& mutex() { return mutex_; }

    // Waits `ms` milliseconds without holding the lock; returns at once while the server is stopping.
    void pause(int ms);
    // Ends every pause and makes new ones return at once (true), or lets them wait again (false).
    void setStopping(bool stopping);

private:
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopRequested_ = false;
};

} // namespace sandbox
