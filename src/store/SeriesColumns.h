#pragma once

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "core/Records.h"

#include <span>

// The daily series of the snapshot's preview written as columns, one packed string a field (PackedColumn):
// a fraction of the rows' text and of the parser's work, which the first frame waits for. Days are numbers,
// each the distance from the one before (the first from the start of the Julian calendar); the revenue names
// its AdMob apps once.
namespace SeriesColumns {
void write(JsonWriter& w, const SharedList<InstallDay>& days);
void write(JsonWriter& w, const SharedList<VitalsDay>& days);
void write(JsonWriter& w, std::span<const RevenueDay> days);

// Invalid (JsonRead::invalid) when a column is missing, not a string, of another length than the days, or
// holds what its field cannot.
std::vector<InstallDay> readInstalls(JsonRead::Object o);
std::vector<VitalsDay> readVitals(JsonRead::Object o);
std::vector<RevenueDay> readRevenue(JsonRead::Object o);
} // namespace SeriesColumns
