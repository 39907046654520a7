#pragma once

#include "core/Records.h"

#include <map>
#include <string>
#include <vector>

// AdMob app id to store id: a linked app by its link, otherwise by a match of normalised name and title.
std::map<std::string, std::string> admobToPackage(const std::vector<AdMobApp>& admobApps,
                                                  const std::vector<PlayApp>& storeApps);
