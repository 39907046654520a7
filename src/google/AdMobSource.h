#pragma once

#include "core/Records.h"
#include "google/GoogleApiClient.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <simdjson.h>
#include <string>
#include <vector>

// The outcome of one AdMob fetch.
struct AdMobResult {
    std::vector<AdMobApp> apps;
    std::vector<RevenueDay> revenue;
    std::string currency = "USD";
};

// What a network report holds: its rows, its currency and the label of each app it names.
struct ParsedNetworkReport {
    std::vector<RevenueDay> rows;
    std::string currency = "USD";
    OrderedMap<std::string> names;
};

// The earnings, impressions and requests of every AdMob app of the signed-in publisher account.
class AdMobSource {
public:
    // `admob` is based on the AdMob API endpoint.
    explicit AdMobSource(GoogleApiClient& admob) : admob_(admob) {}

    // The account's apps and one report row per app and day from `from` to `to`.
    QCoro::Task<AdMobResult> fetch(QDate from, QDate to);

    // The API's date object of a day, as JSON text.
    static std::string date(QDate day);

private:
    GoogleApiClient& admob_;
};

// The report elements of a generate answer (a JSON array of objects; a lone object counts as one);
// they stay valid while the answer's document lives.
std::vector<simdjson::dom::object> networkReportJson(simdjson::dom::element answer);
// Throws `FormatError` when a row's 8-character date is not a calendar day in digits.
ParsedNetworkReport parseNetworkReport(const std::vector<simdjson::dom::object>& elements);
