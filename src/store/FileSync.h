#pragma once

#include <cstddef>
#include <cstdio>

// Forces a written file's data onto the disk before it replaces its predecessor.
bool syncToDisk(int fileDescriptor);

// Forces a folder's entries onto the disk, so a rename or a deletion in it survives a crash.
bool syncFolder(const char* path);

// Gives back the memory of whole pages of a read-only file mapping that will not be read again; they are read
// from the file anew if they are. Does nothing where the platform offers no such thing.
void releaseMappedPages(const unsigned char* start, size_t length);
