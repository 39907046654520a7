#pragma once

#include <string>
#include <string_view>

// The text without leading and trailing white space.
std::string trimmed(std::string_view s);
