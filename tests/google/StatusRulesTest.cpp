/*
 * Table tests for two pure functions behind the store status: one pulls the image address out of a
 * page's HTML, the other settles an app's status from what the store page, the last known status
 * and the console releases say. No network is involved, so a new rule needs just a new row.
 */
#include "google/StatusSource.h"

#include <gtest/gtest.h>

TEST(StatusRules, OgImage) {
    struct Case {
        const char* html;
        std::optional<std::string> url;
    };
    // Entities in the address are decoded, so &amp; becomes a plain ampersand. Either quote style
    // works, but property must come before content and its value is matched with case.
    const Case cases[] = {
        {R"(<head><meta property="og:image" content="https://play-lh.example/i.png?a=1&amp;b=2"></head>)",
         "https://play-lh.example/i.png?a=1&b=2"},
        {R"(<meta name="x" property='og:image' data-x="1" content='https://x/y.png'>)", "https://x/y.png"},
        {R"(<meta content="https://x/y.png" property="og:image">)", std::nullopt},
        {R"(<meta property="OG:IMAGE" content="https://x/y.png">)", std::nullopt},
        {R"(<meta property="og:title" content="Notes">)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ogImage(QString::fromUtf8(c.html)), c.url) << c.html;
}

TEST(StatusRules, DeriveStatus) {
    using R = std::vector<TrackRelease>;
    const R prodInProgress = {{"production", "inProgress", "1.0", {"1"}}};
    const R internalCompleted = {{"internal", "completed", std::nullopt, {"1"}},
                                 {"production", "draft", {}, {}}};
    const R drafts = {{"production", "draft", std::nullopt, {}}};
    struct Case {
        const char* name;
        std::optional<bool> live;
        std::optional<AppStatus> previous;
        std::optional<R> releases;
        bool removed;
        AppStatus expected;
    };
    // The order of the rules matters. A visible page beats even the removed flag. An unknown page
    // keeps the previous status, whatever the releases say. Absent releases mean the console
    // wasn't read, so testing stays testing, while an empty list means it was read and gives
    // draft.
    const Case cases[] = {
        {"store shows it", true, AppStatus::removed, std::nullopt, true, AppStatus::live},
        {"suspended", false, AppStatus::live, prodInProgress, true, AppStatus::removed},
        {"left the store", false, AppStatus::live, prodInProgress, false, AppStatus::removed},
        {"stays removed", false, AppStatus::removed, R{}, false, AppStatus::removed},
        {"in review", false, std::nullopt, prodInProgress, false, AppStatus::pending},
        {"testing only", false, std::nullopt, internalCompleted, false, AppStatus::testing},
        {"drafts", false, std::nullopt, drafts, false, AppStatus::draft},
        {"no releases", false, std::nullopt, R{}, false, AppStatus::draft},
        {"console not read", false, std::nullopt, std::nullopt, false, AppStatus::unknown},
        {"console not read, previous kept", false, AppStatus::testing, std::nullopt, false,
         AppStatus::testing},
        {"page answered 500", std::nullopt, AppStatus::live, std::nullopt, false, AppStatus::live},
        {"page answered 500, nothing known", std::nullopt, std::nullopt, drafts, false, AppStatus::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deriveStatus(c.live, c.previous, c.releases, c.removed), c.expected) << c.name;
}
