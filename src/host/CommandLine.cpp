#include "host/CommandLine.h"

#include "host/Utf16.h"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> commandLineArguments() {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8FromUtf16(split[i]));
    LocalFree(split);
    return arguments;
}
