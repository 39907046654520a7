#pragma once

#include <string>

namespace sandbox {

// Where the sandbox answers, known once its server has bound a port; services build absolute links from it.
class Origin {
public:
    int port() const { return port_; }
    void setPort(int port) { port_ = port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int port_ = 0;
};

} // namespace sandbox
