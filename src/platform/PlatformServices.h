#pragma once

#include "notify/SystemNotifier.h"
#include "store/LocalFiles.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The services the module takes from the platform, registered one by one at start; a service whose
// registration failed stays empty.
struct PlatformServices {
    // A file to open, or a place to save; empty when the user cancels. The pattern is like "*.json".
    std::function<QString(const QString& title, const QString& pattern)> openFile;
    std::function<QString(const QString& title, const QString& suggestedName)> saveFile;
    std::shared_ptr<SystemNotifier> notifier;
    // The product version, without its build number.
    std::string version;
    std::optional<LocalFiles> files;
    std::function<void(const QUrl&)> openUrl;
};

// One service's registration: it fills its part of the services or throws.
struct PlatformRegistration {
    const char* service;
    std::function<void(PlatformServices&)> add;
};

// Runs every registration on its own: a failure is printed with the service's name, and the others are still
// registered.
PlatformServices registerPlatformServices(const std::vector<PlatformRegistration>& registrations);

// This platform's registrations: file dialogs, notifications, package information, the application support
// directory and URL opening, in that order.
std::vector<PlatformRegistration> platformRegistrations(std::string version);
