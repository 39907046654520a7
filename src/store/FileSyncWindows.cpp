#include "store/FileSync.h"

#include <io.h>

bool syncToDisk(int fileDescriptor) {
    return ::_commit(fileDescriptor) == 0;
}

// NTFS journals its folder entries; a rename is durable once it returns.
bool syncFolder(const char*) {
    return true;
}

void releaseMappedPages(const unsigned char*, size_t) {}
