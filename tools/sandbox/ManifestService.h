#pragma once

#include "sandbox/Forward.h"

#include <string>

namespace sandbox {

// The product site's update manifest, which the app reads to offer a newer version.
class ManifestService {
public:
    explicit ManifestService(Monitor& monitor);

    void set(std::string json);
    void setStatus(int status);

    void addRoutes(httplib::Server& server);

private:
    Monitor& monitor_;
    std::string manifest_;
    int status_ = 200;
};

} // namespace sandbox
