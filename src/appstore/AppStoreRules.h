#pragma once

#include "core/Records.h"

#include <QDate>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Turns App Store Connect answers into the snapshot's figures: sales report rows, the days to download,
// daily and per-country downloads, and an app's state.

// The download rows of a daily summary sales report (tab-separated, header line, columns found by name).
std::vector<IosSale> parseSalesReport(std::string_view text);

// The days from `from` to `to` to download: the two latest always, the others when `cached` lacks them.
std::vector<QDate> salesDaysToFetch(const OrderedMap<SharedList<IosSale>>& cached, QDate from, QDate to);

// One app's downloads per report day between `from` and `to` (oldest first, zero days included) and per
// country (most first).
std::pair<std::vector<InstallDay>, std::vector<CountryInstalls>>
iosInstalls(const OrderedMap<SharedList<IosSale>>& sales, std::string_view appleId, QDate from, QDate to);

// The state of an App Store app from the states of its versions, newest first.
AppStatus statusFromAppStore(const std::vector<std::string>& states);
