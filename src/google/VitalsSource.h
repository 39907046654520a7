#pragma once

#include "core/Errors.h"
#include "core/Records.h"
#include "google/GoogleApiClient.h"
#include "net/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <optional>
#include <simdjson.h>
#include <string>
#include <utility>
#include <vector>

// Reads the Play Developer Reporting API: the app list, daily crash and ANR rates, error issues, reports.
class VitalsSource {
public:
    // Query parameters in order; a value of none is left out.
    using Query = std::vector<std::pair<std::string, std::optional<std::string>>>;

    VitalsSource(HttpClient& client, std::string reportingBase);

    // Every Play app of the account, sorted by lower-case title.
    QCoro::Task<std::vector<PlayApp>> apps();
    // Daily figures from `from` up to `to` as far as the data are final, oldest first.
    QCoro::Task<std::vector<VitalsDay>> rates(std::string packageName, QDate from, QDate to);
    // The first page of error issues, most reports first.
    QCoro::Task<std::vector<ErrorIssue>> issues(std::string packageName);
    // The text of one error report of the issue, or none.
    QCoro::Task<std::optional<std::string>> sampleReport(std::string packageName, ErrorIssue issue);

    // The body for a metric set query: a daily timeline in Los Angeles time and the metric names.
    static std::string queryBody(QDate from, QDate end, const std::vector<std::string>& metrics);

private:
    QCoro::Task<JsonDocument> get(std::string path, Query query);
    QCoro::Task<JsonDocument> post(std::string path, std::string body);
    // A 200 answer as a JSON object; any other status raises `ApiError`.
    static JsonDocument decode(const HttpResponse& answer, const std::string& path);
    QCoro::Task<std::vector<VitalsDay>> metricSet(std::string packageName, std::string setName,
                                                  std::vector<std::string> metrics, QDate from, QDate to);
    QUrl url(const std::string& path) const;

    HttpClient& client_;
    std::string base_;
};

// The last day of final daily data a metric set description names, or none.
std::optional<QDate> freshDailyEnd(simdjson::dom::element description);
// The day a 400 answer names as the data's current freshness, or none.
std::optional<QDate> freshnessEdgeFromError(const ApiError& error);
// One `VitalsDay` per row that has a start time; malformed rows raise `FormatError`.
std::vector<VitalsDay> parseMetricRows(simdjson::dom::element answer);
// The issues of an `errorIssues:search` answer in answer order; malformed ones raise `FormatError`.
std::vector<ErrorIssue> parseIssues(simdjson::dom::element answer);
