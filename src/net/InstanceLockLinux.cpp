#include "net/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A real folder (no link), owned by this user, that nobody else may enter or change.
bool isPrivate(const QString& folder) {
    struct stat st {};
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}
} // namespace

QString instanceFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && isPrivate(runtime)) return runtime;
    // Never a shared folder such as /tmp: another user could take the name first.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) return {};
    const QString own = cache + QStringLiteral("/instance");
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) return {};
    return isPrivate(own) ? own : QString();
}

// Nothing to hand over: the running copy raises its own window.
void yieldForeground() {}

std::unique_ptr<InstanceLock> InstanceLock::take(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    // The kernel lets go when the process ends, so a crash leaves no stale lock; the file itself stays. The
    // sticky bit keeps cleaners of the runtime folder away from it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::fchmod(fd, 0600 | S_ISVTX);
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
    ::close(static_cast<int>(handle_));
}
