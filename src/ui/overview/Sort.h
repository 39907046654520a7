#pragma once

#include <QString>
#include <array>

// The orders of the apps panel, in the order they are offered.
enum class Sort { revenue, installs, crash, name };

inline constexpr std::array<Sort, 4> kSorts = {Sort::revenue, Sort::installs, Sort::crash, Sort::name};
