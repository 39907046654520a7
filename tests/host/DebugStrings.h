#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Receives what one process writes with OutputDebugString when no debugger is attached, as a debug viewer
// does: through the shared buffer and the two events that Windows (and Wine) write to when they exist.
class DebugStrings {
public:
    // Listens from here on; `heard` is called on a thread of its own, once per string of the followed
    // process. Listening fails where another listener holds the buffer.
    explicit DebugStrings(std::function<void(const std::string&)> heard);
    ~DebugStrings();
    DebugStrings(const DebugStrings&) = delete;
    DebugStrings& operator=(const DebugStrings&) = delete;

    bool listening() const { return thread_ != nullptr; }
    // The process whose strings are passed on; the others are dropped.
    void follow(DWORD process) { process_ = process; }

private:
    static DWORD WINAPI listen(void* self);

    std::function<void(const std::string&)> heard_;
    volatile DWORD process_ = 0;
    HANDLE buffer_ = nullptr;
    HANDLE bufferReady_ = nullptr;
    HANDLE dataReady_ = nullptr;
    const char* view_ = nullptr;
    HANDLE thread_ = nullptr;
};
