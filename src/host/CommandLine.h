#pragma once

#include <string>
#include <vector>

// The program's arguments as UTF-8, without the program path; an argument that is not valid UTF-16 becomes
// empty, and there are none when the command line cannot be split.
std::vector<std::string> commandLineArguments();
