#pragma once

#include "core/Records.h"

#include <array>

// The order in which lists of states are shown: most urgent first.
inline constexpr std::array<AppStatus, 8> kStatusOrder = {
    AppStatus::rejected, AppStatus::removed, AppStatus::pending, AppStatus::live,
    AppStatus::testing,  AppStatus::draft,   AppStatus::notLive, AppStatus::unknown};

constexpr int statusRank(AppStatus s) {
    for (int i = 0; i < static_cast<int>(kStatusOrder.size()); ++i)
        if (kStatusOrder[i] == s) return i;
    return static_cast<int>(kStatusOrder.size());
}
