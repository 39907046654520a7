#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a click on a notification, or a start of the program, asks the window to show: the overview, one
// app, or one app's reviews.
struct OpenRequest {
    // The app's package name; empty for the overview.
    std::string packageName;
    bool reviews = false;
    friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
};

// Longer launch arguments are refused unread; a real one is far shorter.
constexpr size_t kLaunchArgumentMax = 1024;

// The request as a launch argument: "tallymere:open", then "?app=" and the package name percent-encoded,
// then "&tab=reviews" for the reviews.
std::string launchArgument(const OpenRequest& request);

// The request a launch argument carries; none for anything but the form above: it may come from any program
// or web page that starts Tallymere.
std::optional<OpenRequest> parseLaunchArgument(std::string_view text);

// The request of the first of a start's arguments that is a launch argument; none when none is.
std::optional<OpenRequest> requestAmong(const std::vector<std::string>& arguments);
