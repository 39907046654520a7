#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bytes inside gzip data (members one after another are joined); none when it is not gzip or is damaged.
std::optional<std::string> gunzip(std::string_view gz);
