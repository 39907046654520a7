#pragma once

#include "core/Base64.h"
#include "core/DateTime.h"
#include "store/AscCredentials.h"

#include <string>

// URL-safe Base64 without "=", as JSON Web Tokens write their segments.
inline std::string b64url(std::string_view bytes) {
    return base64UrlEncode(bytes);
}

// The ES256 JSON Web Token App Store Connect accepts, issued at `now` and valid for 19 minutes. The key
// file is parsed for every token, so a bad key raises the `FormatError` of `parseP8`.
std::string ascToken(const AscCredentials& credentials, DateTime now = DateTime::now());
