/*
 * Lists the platform's registrations and runs them in order on one PlatformServices, which is then
 * returned.
 */
#include "platform/PlatformServices.h"

#include "core/Errors.h"
#include "notify/PlatformNotifier.h"
#include "platform/DesktopServices.h"

#include <QtDebug>

PlatformServices registerPlatformServices(const std::vector<PlatformRegistration>& registrations) {
    PlatformServices services;
    for (const PlatformRegistration& registration : registrations) {
        // Inside the loop, so a throw ends one registration only; a member it had not yet set
        // keeps its empty default, which users of the services must expect.
        try {
            registration.add(services);
        } catch (const std::exception& e) {
            qWarning("Could not register the %s service: %s", registration.service, e.what());
        }
    }
    return services;
}

std::vector<PlatformRegistration> platformRegistrations(std::string version) {
    return {
        fileDialogsRegistration(),
        {"notifications", [](PlatformServices& s) { s.notifier = platformNotifier(); }},
        {"package information",
         [version = std::move(version)](PlatformServices& s) {
             // Caught and logged by registerPlatformServices, so a missing version leaves a trace.
             if (version.empty()) throw StateError("the build names no version");
             s.version = version;
         }},
        {"application support directory", [](PlatformServices& s) { s.files = LocalFiles::open(); }},
        urlOpenerRegistration(),
    };
}
