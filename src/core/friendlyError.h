#pragma once

#include "core/Failure.h"

#include <exception>
#include <string>

// The readable text shown for a failure, in the language in force.
std::string friendlyError(const Failure& f);
std::string friendlyError(const std::exception& e);
