#pragma once

#include "core/Failure.h"

#include <optional>
#include <string>
#include <string_view>

// The sources of a refresh, as the list of failed sources names them.
enum class Source : char {
    admob,
    playApps,
    installs, // with an app: its reports; without: no bucket is set
    storePage,
    releases,
    stability,
    errorIssues,
    reviews,
    appStoreApps,
    appStoreSales,
    appStoreVersions,
    appStoreReviews,
    appStoreKey,
    stored, // an entry of a file written before failures were kept as data
};

// The name a source has in snapshot.json; none for `stored`.
std::string_view sourceName(Source s);
std::optional<Source> sourceNamed(std::string_view name);

// One source that failed in a refresh: which, for which app, and how.
struct SourceFailure {
    Source source = Source::stored;
    std::string app; // the app's title; empty for a source of the whole account
    Failure failure;
    // `stored` only: the label as it was written, already in words; the message is the failure's detail.
    std::string label;
    bool operator==(const SourceFailure&) const = default;
};
