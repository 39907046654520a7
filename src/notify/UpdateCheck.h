#pragma once

#include "net/HttpClient.h"
#include "notify/UpdateInfo.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string_view>
#include <vector>

// Asks the product site whether a newer version exists; any failure gives none, silently.
QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(HttpClient& client, QUrl manifestUrl,
                                                      std::string currentVersion, int timeoutMs = 10'000);
// Whether `candidate` is higher than `current` in its first three numeric parts.
bool isNewer(std::string_view candidate, std::string_view current);
// The numeric parts of a version before any `+`; a part that is not a number counts as 0.
std::vector<long long> parts(std::string_view version);
