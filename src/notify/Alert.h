#pragma once

#include "core/OpenRequest.h"

#include <optional>
#include <string>

// One change between two snapshots, shown as a desktop notification.
struct Alert {
    std::string title;
    std::string body;
    std::optional<std::string> packageName;
    // New reviews: a click opens the app's reviews rather than its first tab.
    bool aboutReviews = false;
    friend bool operator==(const Alert&, const Alert&) = default;
};

// What a click on the alert opens: its app, the app's reviews, or the overview for an alert about no app.
inline OpenRequest openRequest(const Alert& alert) {
    if (!alert.packageName) return {};
    return {.packageName = *alert.packageName, .reviews = alert.aboutReviews};
}
