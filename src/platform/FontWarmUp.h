#pragma once

#include <thread>

// Loads the desktop's font setup on a thread of its own while the application is made and the figures are
// read: otherwise the first text drawn waits for it, milliseconds before the first frame. Two threads asking
// for the setup at the same time would each load it, so nothing may draw or measure text before `wait` has
// returned. Windows keeps its fonts in the system: there is nothing to load.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp() { wait(); }
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    void wait() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};
