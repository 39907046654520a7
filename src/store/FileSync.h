#pragma once

#include <cstdio>

// Forces a written file's data onto the disk before it replaces its predecessor.
bool syncToDisk(int fileDescriptor);

// Forces a folder's entries onto the disk, so a rename or a deletion in it survives a crash.
bool syncFolder(const char* path);
