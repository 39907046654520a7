#pragma once

#include "core/Records.h"
#include "notify/Alert.h"

#include <optional>
#include <string>
#include <vector>

// The value of one day that a stability rule judges; none when the day lacks it.
using DayRate = std::optional<double> (*)(const VitalsDay&);

// The users-weighted rate of the newest seven days; none when no day there has a value with weight.
std::optional<double> recentRate(const std::vector<VitalsDay>& days, DayRate value);

// What changed per app between two refreshes: release state, new reviews, crash and ANR crossing the
// threshold.
std::vector<Alert> diffSnapshots(const Snapshot& previous, const Snapshot& next);
