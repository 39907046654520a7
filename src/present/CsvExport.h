#pragma once

#include "core/Records.h"
#include "present/Metrics.h"
#include "present/ReviewPool.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The CSV texts the export writes: comma-separated, CRLF line ends, plain decimals with a point.

// A text, an integer or none (an empty field).
using CsvValue = std::variant<std::monostate, std::string, std::int64_t>;
using CsvRow = std::vector<CsvValue>;

// One row per app of the snapshot, over the chosen period.
std::string appsCsv(const Metrics& metrics);
// One row per day of the app's installs, vitals and daily earnings in the period.
std::string dailyCsv(const Metrics& metrics, const AppData& app);

// The name the save dialog suggests on `today`: the all-apps file, or the daily file of the app with that id.
std::string csvFileName(const std::optional<std::string>& packageName, QDate today);

// One row per review of `rows`, in their order: app, store, the review and its reply; times in UTC.
std::string reviewsCsv(const ReviewPool& pool, const std::vector<ReviewPool::Ref>& rows);
// The name the save dialog suggests for the reviews of every app, or of the app with that id.
std::string reviewsCsvFileName(const std::optional<std::string>& packageName, QDate today);

// Quoted, with inner quotes doubled, when the text holds a quote, comma, line feed or carriage return.
std::string csvField(const CsvValue& value);
// Fixed-point with `digits` decimals, no grouping, a point whatever the language; empty for none.
std::string num(std::optional<double> value, int digits = 2);
// Fields joined by commas, rows by CRLF, with a CRLF after the last row.
std::string csv(const std::vector<CsvRow>& rows);
