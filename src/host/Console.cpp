#include "host/Console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {
// Points standard output and error at the console just created, so printing reaches it.
void redirectToConsole() {
    if (!freopen("CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (!freopen("CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}
} // namespace

void attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!IsDebuggerPresent()) return;
    if (AllocConsole()) redirectToConsole();
}
