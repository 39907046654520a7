#include "sandbox/Monitor.h"

#include <chrono>
#include <thread>

namespace sandbox {

void Monitor::pause(int ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    // The system wakes a sleeping thread late, by 0.1-0.2 ms on a virtual machine: the last half millisecond
    // is waited out awake, so that an added latency is the one asked for, which the benchmarks count on.
    constexpr auto kAwake = std::chrono::microseconds(500);
    std::unique_lock lock(mutex_);
    if (stopping_.wait_until(lock, until - kAwake, [this] { return stopRequested_; })) return;
    lock.unlock();
    while (Clock::now() < until)
        std::this_thread::yield();
}

void Monitor::setStopping(bool stopping) {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = stopping;
    }
    if (stopping) stopping_.notify_all();
}

} // namespace sandbox
