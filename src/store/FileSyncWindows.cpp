#include "store/FileSync.h"

#include <io.h>

bool syncToDisk(int fileDescriptor) {
    return ::_commit(fileDescriptor) == 0;
}
