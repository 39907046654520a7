#pragma once

#include <cstdio>

// Forces a written file's data onto the disk before it replaces its predecessor.
bool syncToDisk(int fileDescriptor);
