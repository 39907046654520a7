#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Authenticated encryption (AES-256-GCM) for small secrets kept on disk.

// nonce(12) | ciphertext | tag(16) for `plain` under the 32-byte `key32`; throws std::invalid_argument for
// a key of another length and std::runtime_error if the cipher fails.
std::string seal(const std::string& key32, std::string_view plain);
// The plain text of a `seal` output; none when it is too short, was altered, or was sealed with another key.
std::optional<std::string> unseal(const std::string& key32, std::string_view sealed);
