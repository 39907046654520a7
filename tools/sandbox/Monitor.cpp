/*
 * Implements a sleep that can be cut short; the flag is tested under the mutex, so no stop request
 * is missed.
 */
#include "sandbox/Monitor.h"

#include <chrono>

namespace sandbox {

void Monitor::pause(int ms) {
    std::unique_lock lock(mutex_);
    stopping_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopRequested_; });
}

void Monitor::setStopping(bool stopping) {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = stopping;
    }
    if (stopping) stopping_.notify_all();
}

} // namespace sandbox
