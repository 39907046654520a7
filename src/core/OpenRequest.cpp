/*
 * Writes an OpenRequest as a launch argument and reads one back. launchArgument percent-encodes
 * the package name byte by byte; parseLaunchArgument splits the text into scheme, action and query
 * and gives up at the first piece it does not know, so a half-read request never gets out. Both
 * directions share one test for characters that need no escape, which keeps them in step. Nothing
 * is kept between calls.
 */
#include "core/OpenRequest.h"

#include "core/TextUtil.h"

#include <algorithm>

namespace {
constexpr std::string_view kScheme = "tallymere:";
constexpr std::string_view kOpen = "open";
// Play package names and App Store app ids are far shorter.
constexpr size_t kPackageMax = 255;

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// -1 marks anything but a hex digit. Both cases count, so %c3 and %C3 decode alike.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Lowers only `a`, so `b` must already be in lower case, as kScheme is.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? char(x - 'A' + 'a') : x) == y;
           });
}

// The percent-decoded package name; none for anything but unreserved characters and %XX, for a name that
// is not UTF-8, or one with control characters.
std::optional<std::string> packageName(std::string_view encoded) {
    std::string out;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            // Both digits must be there: "%4" is refused, as 0 + 2 reaches its size of 2, while
            // "%41" passes.
            if (i + 2 >= encoded.size()) return std::nullopt;
            const int high = hexValue(encoded[i + 1]), low = hexValue(encoded[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (unreserved(c)) {
            out += c;
        } else {
            return std::nullopt;
        }
    }
    // Checked after decoding, since escapes can spell any byte: a lone %FF is not UTF-8, so
    // validUtf8 changes it and the texts differ.
    if (out.empty() || out.size() > kPackageMax || validUtf8(out) != out) return std::nullopt;
    if (std::any_of(out.begin(), out.end(), [](char c) {
            // Where char is signed, bytes from 0x80 up would be negative and pass for control
            // characters without the cast.
            const auto b = static_cast<unsigned char>(c);
            return b < 0x20 || b == 0x7F;
        }))
        return std::nullopt;
    return out;
}
} // namespace

std::string launchArgument(const OpenRequest& request) {
    std::string out = std::string(kScheme) + std::string(kOpen);
    // `reviews` is dropped without a package name, as the parser refuses a tab that has no app.
    if (request.packageName.empty()) return out;
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "?app=";
    for (const char c : request.packageName) {
        if (unreserved(c)) {
            out += c;
            continue;
        }
        // Unsigned, so that both halves index kHex from 0 to 15: byte 0xC3 becomes %C3.
        const auto b = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    if (request.reviews) out += "&tab=reviews";
    return out;
}

std::optional<OpenRequest> parseLaunchArgument(std::string_view text) {
    // A name of 255 bytes, all escaped, makes 14 + 5 + 765 + 12 = 796 characters, so the limit
    // leaves room for the longest name packageName accepts.
    if (text.size() > kLaunchArgumentMax || text.size() < kScheme.size()) return std::nullopt;
    // A scheme's case carries no meaning; the rest is as written.
    if (!sameLetters(text.substr(0, kScheme.size()), kScheme)) return std::nullopt;
    text.remove_prefix(kScheme.size());
    const size_t mark = text.find('?');
    // Without a '?' `mark` is npos and substr takes all the rest, so a bare "open" asks for the
    // overview.
    if (text.substr(0, mark) != kOpen) return std::nullopt;
    OpenRequest request;
    if (mark == std::string_view::npos) return request;
    std::string_view query = text.substr(mark + 1);
    bool app = false, tab = false;
    for (;;) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        // Refuses empty pieces too, as in "open?" or after a trailing '&'.
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
        // The two flags refuse a repeated key. The pairs may come in either order, so whether an
        // app was given is known only after the loop.
        if (key == "app" && !app) {
            auto name = packageName(value);
            if (!name) return std::nullopt;
            request.packageName = std::move(*name);
            app = true;
        } else if (key == "tab" && !tab && value == "reviews") {
            request.reviews = true;
            tab = true;
        } else {
            return std::nullopt;
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    // A tab belongs to an app.
    if (!app) return std::nullopt;
    return request;
}

std::optional<OpenRequest> requestAmong(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (auto request = parseLaunchArgument(argument)) return request;
    return std::nullopt;
}
