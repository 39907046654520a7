#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// Small encoders the sandbox needs to speak Google's wire formats without pulling in the app.
namespace sandbox {

// A JSON string literal, quotes included; UTF-8 passes through unchanged.
std::string jsonQuote(std::string_view text);

// Google's error body: {"error":{"code":..,"message":..,"status":..}}.
std::string googleError(int httpStatus, std::string_view message);

// The canonical status name Google pairs with an HTTP status (404 -> NOT_FOUND).
std::string_view canonicalStatus(int httpStatus);

// The stock message Google sends with an HTTP status when the test asks for no body of its own.
std::string_view defaultMessage(int httpStatus);

// Paths of the App Store Connect API, which answers errors in its own form.
bool isAppStorePath(std::string_view path);

// App Store Connect's error body: {"errors":[{"id":..,"status":..,"code":..,"title":..,"detail":..}]}.
std::string appleError(int httpStatus, std::string_view code, std::string_view title,
                       std::string_view detail);
// The same with the code, title and detail Apple pairs with the status.
std::string appleError(int httpStatus);

// The OAuth token endpoint's error form: {"error":..,"error_description":..}.
std::string oauthError(std::string_view error, std::string_view description);

std::string base64Url(std::string_view bytes);
bool decodeBase64Url(std::string_view text, std::string& out);

// BASE64URL(SHA256(verifier)), the S256 code challenge of RFC 7636.
std::string s256Challenge(std::string_view verifier);

// True for 43 to 128 characters of [A-Za-z0-9-._~], what RFC 7636 allows for verifiers and challenges.
bool isPkceValue(std::string_view text);

// Unguessable token text: `bytes` random bytes, base64url-encoded.
std::string randomToken(std::size_t bytes);

std::string urlEncode(std::string_view text);

// An application/x-www-form-urlencoded body; the first of repeated names wins.
using Form = std::map<std::string, std::string>;
Form parseForm(std::string_view body);
std::string htmlEscape(std::string_view text);

} // namespace sandbox
