#include "net/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>
#include <windows.h>

// Named pipes live in no folder and carry the user's access rules; only the lock file needs a place, and the
// user's local application data is theirs alone.
QString instanceFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return !folder.isEmpty() && QDir().mkpath(folder) ? folder : QString();
}

void yieldForeground() {
    // Windows lets only the process the user last acted on bring a window forward; this start is it.
    ::AllowSetForegroundWindow(ASFW_ANY);
}

std::unique_ptr<InstanceLock> InstanceLock::take(const QString& path) {
    // Opened without sharing: a second opener fails until this handle closes, at the latest when the process
    // ends.
    const HANDLE file =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                      GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::unique_ptr<InstanceLock>(new InstanceLock(reinterpret_cast<std::intptr_t>(file)));
}

InstanceLock::~InstanceLock() {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}
