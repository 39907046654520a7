#pragma once

#include <optional>
#include <string>
#include <string_view>

// The App Store Connect API key the user added, kept protected in `asc.json`.
struct AscCredentials {
    std::string issuer;
    std::string key;
    std::string p8;
    std::string vendor;

    // Builds credentials from what the user typed: identifiers trimmed, the key file as it is.
    static AscCredentials entered(std::string_view issuer, std::string_view key, std::string p8,
                                  std::string_view vendor);

    std::string toJson() const;
    // None when the text is not an object or lacks `issuer`, `key` or `p8` as texts.
    static std::optional<AscCredentials> fromJson(std::string_view text);

    friend bool operator==(const AscCredentials&, const AscCredentials&) = default;
};
