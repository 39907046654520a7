#pragma once

#include <string>

// A newer version of the app, as the update manifest announces it.
struct UpdateInfo {
    std::string version;
    std::string windowsUrl;
    // The product's page beside the manifest: where a Linux user, whose copy comes from a package, reads how
    // to update.
    std::string pageUrl;
    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;

    // Where following the announcement leads on this system.
    const std::string& downloadUrl() const {
#ifdef _WIN32
        return windowsUrl;
#else
        return pageUrl;
#endif
    }
};
