/*
 * Serves one JSON document at a fixed path, with a body and status that can be replaced while the
 * server runs. The setters and the handler share the monitor's mutex, but body and status are set
 * by separate calls, so a request arriving between them sees one new and one old value.
 */
#include "sandbox/ManifestService.h"

#include "sandbox/Monitor.h"

#include <httplib.h>

namespace sandbox {

namespace {

std::string defaultManifest() {
    return std::string("{\"version\":\"") + TALLYMERE_VERSION +
           "\",\"windows_url\":\"https://downloads.tallymere.example/Tallymere-Setup.exe\","
           "\"notes\":\"Sandbox build: nothing new.\"}";
}

} // namespace

ManifestService::ManifestService(Monitor& monitor) : monitor_(monitor), manifest_(defaultManifest()) {}

void ManifestService::set(std::string json) {
    std::lock_guard lock(monitor_.mutex());
    manifest_ = std::move(json);
}

void ManifestService::setStatus(int status) {
    std::lock_guard lock(monitor_.mutex());
    status_ = status;
}

void ManifestService::addRoutes(httplib::Server& server) {
    server.Get(R"(/tallymere/version\.json)", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(monitor_.mutex());
        res.status = status_;
        res.set_content(manifest_, "application/json; charset=UTF-8");
    });
}

} // namespace sandbox
