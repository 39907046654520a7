#pragma once

#include <optional>
#include <string>

// One change between two snapshots, shown as a desktop notification.
struct Alert {
    std::string title;
    std::string body;
    std::optional<std::string> packageName;
    friend bool operator==(const Alert&, const Alert&) = default;
};
