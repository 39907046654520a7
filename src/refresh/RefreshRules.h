#pragma once

#include "core/DateTime.h"
#include "core/Records.h"

#include <optional>

// Whether the Play Console is read again for an app: every 6 hours while the store page does not show it
// live, every 7 days while it does.
bool shouldReadConsole(bool readConsole, std::optional<DateTime> lastRead, bool storeLive, DateTime now);
