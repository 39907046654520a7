#pragma once

#include "platform/PlatformServices.h"

// The registrations that differ between the platforms: Qt's own on Linux, the host's native plug-ins on
// Windows.
PlatformRegistration fileDialogsRegistration();
PlatformRegistration urlOpenerRegistration();
