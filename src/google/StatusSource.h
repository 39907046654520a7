#pragma once

#include "core/Errors.h"
#include "core/Records.h"
#include "google/GoogleApiClient.h"
#include "net/HttpClient.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string>
#include <vector>

// What the public store page tells: whether it exists, and its preview image.
struct StorePage {
    std::optional<bool> live; // none: an answer that is neither 200 nor 404
    std::optional<std::string> imageUrl;
};

// What one read of the Play Console's release data gives.
struct ConsoleInfo {
    std::vector<TrackRelease> releases;
    std::optional<std::string> iconUrl;
    std::optional<std::string> featureUrl;
};

// Google refused to open an edit because the app is suspended.
class AppSuspended : public AppError {
public:
    AppSuspended() : AppError("AppSuspended") {}
};

// Reads a Play app's release state from its public store page and from the Play Console's tracks.
class StatusSource {
public:
    StatusSource(GoogleApiClient& publisher, HttpClient& plain, std::string playStoreBase)
        : publisher_(publisher), plain_(plain), playStore_(std::move(playStoreBase)) {}

    QCoro::Task<StorePage> storePage(std::string packageName);
    // Reads the tracks and listing images through an edit that is deleted again, never committed.
    QCoro::Task<ConsoleInfo> console(std::string packageName);

private:
    QCoro::Task<std::optional<std::string>> first(std::string edit, std::string language,
                                                  const char* imageType);

    GoogleApiClient& publisher_;
    HttpClient& plain_;
    std::string playStore_;
};

// The `og:image` address of an HTML page, or none.
std::optional<std::string> ogImage(const QString& html);

// One release state from the store page's answer, the previous state, the console's releases and the
// suspension mark.
AppStatus deriveStatus(std::optional<bool> storeLive, std::optional<AppStatus> previous,
                       const std::optional<std::vector<TrackRelease>>& releases, bool removed);
