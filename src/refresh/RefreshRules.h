#pragma once

#include "core/DateTime.h"
#include "core/Records.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Whether the Play Console is read again for an app: every 6 hours while the store page does not show it
// live, every 7 days while it does.
bool shouldReadConsole(bool readConsole, std::optional<DateTime> lastRead, bool storeLive, DateTime now);

// AdMob app id to store id: a linked app by its link, otherwise by a match of normalised name and title.
std::map<std::string, std::string> admobToPackage(const std::vector<AdMobApp>& admobApps,
                                                  const std::vector<PlayApp>& storeApps);
