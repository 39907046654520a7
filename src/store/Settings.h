#pragma once

#include "core/Records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the user configures, kept in `settings.json`.
struct Settings {
    std::vector<std::string> buckets;
    OrderedMap<AppStatus> overrides;
    bool readConsole = true;
    bool notifications = true;
    std::string language = "system";
    // Texts the user keeps for answering reviews, in the user's order.
    std::vector<std::string> replies;
    // "system", "dark" or "light"; anything else follows the system.
    std::string appearance = "system";
    // Members of the file this version does not read, each with its JSON text: a newer version wrote them,
    // and they are written back as they came so that running an older copy loses none of it.
    OrderedMap<std::string> unknown;

    struct Changes {
        std::optional<std::vector<std::string>> buckets;
        std::optional<OrderedMap<AppStatus>> overrides;
        std::optional<bool> readConsole;
        std::optional<bool> notifications;
        std::optional<std::string> language;
        std::optional<std::vector<std::string>> replies;
        std::optional<std::string> appearance;
    };
    Settings copyWith(Changes c) const;

    std::string toJson() const;
    // Reads the stored form with its fallbacks; text that is not a JSON object gives the defaults.
    static Settings fromJson(std::string_view text);
    // None when the text is not a JSON object at all; otherwise as `fromJson`.
    static std::optional<Settings> parse(std::string_view text);

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The bare bucket name in what the user typed: a console link, a gs:// address or the name itself.
std::string normalizeBucket(std::string_view text);
