#pragma once

#include <cstddef>
#include <string>

// `n` bytes from the system's cryptographic random source; throws std::runtime_error if it fails.
std::string randomBytes(size_t n);
