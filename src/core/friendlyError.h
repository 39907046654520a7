#pragma once

#include "core/Failure.h"

#include <exception>
#include <string>

// The readable text shown for a failure, in the language in force.
std::string friendlyError(const Failure& f);
std::string friendlyError(const std::exception& e);
// The same for a failure caught as anything: the one place that words what is not an exception class.
std::string friendlyError(std::exception_ptr failure);
