#include "store/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

bool syncToDisk(int fileDescriptor) {
    return ::fsync(fileDescriptor) == 0;
}

bool syncFolder(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
