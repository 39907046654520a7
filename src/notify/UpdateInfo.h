#pragma once

#include <string>

// A newer version of the app, as the update manifest announces it.
struct UpdateInfo {
    std::string version;
    std::string windowsUrl;
    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};
