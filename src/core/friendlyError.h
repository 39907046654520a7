#pragma once

#include <exception>
#include <string>

// The readable text shown for a failure, in the language in force.
std::string friendlyError(const std::exception& e);
