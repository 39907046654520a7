#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// The platform's part of keeping one copy per data folder.

// A folder that only this user can write, for the copy's socket and lock file: the runtime folder when it is
// the user's alone, else one of ours, made so. Empty when there is none.
QString instanceFolder();

// Lets the running copy take the foreground that the system gave this start, as the user asked for it.
void yieldForeground();

// An exclusive lock on a file, held until it is destroyed or the process ends, however it ends.
class InstanceLock {
public:
    // The lock, or none when another holder has it or the file cannot be opened; never waits.
    static std::unique_ptr<InstanceLock> take(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;
};
