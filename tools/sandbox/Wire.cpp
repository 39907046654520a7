#include "sandbox/Wire.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace sandbox {

std::string jsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string_view canonicalStatus(int httpStatus) {
    switch (httpStatus) {
    case 400:
        return "INVALID_ARGUMENT";
    case 401:
        return "UNAUTHENTICATED";
    case 403:
        return "PERMISSION_DENIED";
    case 404:
        return "NOT_FOUND";
    case 409:
        return "ABORTED";
    case 429:
        return "RESOURCE_EXHAUSTED";
    case 499:
        return "CANCELLED";
    case 500:
        return "INTERNAL";
    case 501:
        return "UNIMPLEMENTED";
    case 503:
        return "UNAVAILABLE";
    case 504:
        return "DEADLINE_EXCEEDED";
    default:
        if (httpStatus >= 400 && httpStatus < 500) return "FAILED_PRECONDITION";
        if (httpStatus >= 500) return "INTERNAL";
        return "UNKNOWN";
    }
}

std::string_view defaultMessage(int httpStatus) {
    switch (httpStatus) {
    case 400:
        return "Request contains an invalid argument.";
    case 401:
        return "Request had invalid authentication credentials. Expected OAuth 2 access token, login cookie "
               "or "
               "other valid authentication credential. See "
               "https://developers.google.com/identity/sign-in/web/devconsole-project.";
    case 403:
        return "The caller does not have permission";
    case 404:
        return "Requested entity was not found.";
    case 409:
        return "The operation was aborted.";
    case 429:
        return "Resource has been exhausted (e.g. check quota).";
    case 500:
        return "Internal error encountered.";
    case 501:
        return "Operation is not implemented, or supported, or enabled.";
    case 503:
        return "The service is currently unavailable.";
    case 504:
        return "Deadline expired before operation could complete.";
    default:
        return "Request failed.";
    }
}

std::string googleError(int httpStatus, std::string_view message) {
    return "{\"error\":{\"code\":" + std::to_string(httpStatus) + ",\"message\":" + jsonQuote(message) +
           ",\"status\":" + jsonQuote(canonicalStatus(httpStatus)) + "}}";
}

bool isAppStorePath(std::string_view path) {
    for (std::string_view prefix : {"/v1/apps", "/v1/salesReports", "/v1/customerReview"})
        if (path.substr(0, prefix.size()) == prefix) return true;
    return false;
}

std::string appleError(int httpStatus, std::string_view code, std::string_view title,
                       std::string_view detail) {
    return "{\"errors\":[{\"id\":" + jsonQuote(randomToken(12)) +
           ",\"status\":" + jsonQuote(std::to_string(httpStatus)) + ",\"code\":" + jsonQuote(code) +
           ",\"title\":" + jsonQuote(title) + ",\"detail\":" + jsonQuote(detail) + "}]}";
}

std::string appleError(int httpStatus) {
    switch (httpStatus) {
    case 400:
        return appleError(400, "PARAMETER_ERROR.INVALID", "A parameter has an invalid value",
                          "The request contains a parameter that is not valid.");
    case 401:
        return appleError(
            401, "NOT_AUTHORIZED", "Authentication credentials are missing or invalid.",
            "Provide a properly configured and signed bearer token, and make sure that it has not "
            "expired. Learn more about Generating Tokens for API Requests "
            "https://developer.apple.com/go/?id=api-generating-tokens");
    case 403:
        return appleError(403, "FORBIDDEN_ERROR", "This request is forbidden for security reasons",
                          "The API key in use does not allow this request");
    case 404:
        return appleError(404, "NOT_FOUND", "The specified resource does not exist",
                          "The path provided does not match a defined resource type.");
    case 409:
        return appleError(409, "ENTITY_ERROR", "The request entity is not valid",
                          "The provided entity is missing a required field or is not valid.");
    case 429:
        return appleError(
            429, "RATE_LIMIT_EXCEEDED", "The request rate limit has been reached.",
            "We've received too many requests for this API. Please wait and try again or slow down "
            "your request rate.");
    default:
        return appleError(
            httpStatus, "UNEXPECTED_ERROR", "An unexpected error occurred.",
            "An unexpected error occurred on the server side. If this issue continues, contact us "
            "at https://developer.apple.com/contact/.");
    }
}

std::string oauthError(std::string_view error, std::string_view description) {
    return "{\"error\":" + jsonQuote(error) + ",\"error_description\":" + jsonQuote(description) + "}";
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

std::string base64Url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        unsigned v = at(i) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        unsigned v = (at(i) << 16) | (at(i + 1) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

bool decodeBase64Url(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4 == 1) return false;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        else
            return false;
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    return true;
}

std::string s256Challenge(std::string_view verifier) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!EVP_Digest(verifier.data(), verifier.size(), digest.data(), &length, EVP_sha256(), nullptr))
        throw std::runtime_error("SHA-256 failed");
    return base64Url(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

bool isPkceValue(std::string_view text) {
    if (text.size() < 43 || text.size() > 128) return false;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.' || c == '_' || c == '~';
        if (!ok) return false;
    }
    return true;
}

std::string randomToken(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1)
        throw std::runtime_error("no random bytes");
    return base64Url(raw);
}

std::string urlEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
            u == '.' || u == '_' || u == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xf];
        }
    }
    return out;
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string formDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

Form parseForm(std::string_view body) {
    Form form;
    while (!body.empty()) {
        const auto amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        form.emplace(formDecode(pair.substr(0, eq)),
                     eq == std::string_view::npos ? std::string() : formDecode(pair.substr(eq + 1)));
    }
    return form;
}

std::string htmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace sandbox
