#pragma once

#include "core/Records.h"
#include "google/GoogleApiClient.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <simdjson.h>
#include <string>
#include <vector>

// Reads a Play app's reviews through the Android Publisher API and sends developer replies.
class ReviewsSource {
public:
    // `api` is based on the Android Publisher endpoint.
    explicit ReviewsSource(GoogleApiClient& api) : api_(api) {}

    // Every review the API hands out for the app, in answer order.
    QCoro::Task<std::vector<Review>> recent(std::string packageName);
    // Returns once the API has accepted the reply, which takes the place of one sent before.
    QCoro::Task<> reply(std::string packageName, std::string reviewId, std::string text);

    // The review of one API review object, or none without `reviewId` or a user comment; a value of the
    // wrong kind raises `FormatError`.
    static std::optional<Review> fromApi(simdjson::dom::element review);

private:
    GoogleApiClient& api_;
};
