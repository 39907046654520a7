#include "Sandbox.h"

#include "Wire.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>

using namespace sandbox;

namespace {

constexpr const char* kJson = "application/json; charset=UTF-8";

// Page tokens are opaque to clients; this one carries the offset of the next app.
constexpr std::string_view kPagePrefix = "apps-offset:";

bool parseInt(std::string_view text, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::vector<Sandbox::App> Sandbox::makeApps(int count) {
    static const App catalogue[] = {
        {"com.example.habitloop", "Habit Loop"},
        {"com.example.pocketbudget", "Pocket Budget"},
        {"com.example.trailmate", "TrailMate: Hiking Maps"},
        {"com.example.sleepwell", "SleepWell - Sleep Sounds"},
        {"com.example.wordquest", "Word Quest"},
        {"com.example.recipebox", "Recipe Box & Meal Planner"},
        {"com.example.focustimer", "Focus Timer"},
        {"com.example.pixelpets", "Pixel Pets"},
        {"com.example.transitbuddy", "Transit Buddy"},
        {"com.example.plantpal", "PlantPal"},
        {"com.example.cafefinder", "Café Finder"},
        {"com.example.moodjournal", "Mood Journal"},
    };
    constexpr int size = static_cast<int>(std::size(catalogue));
    std::vector<App> apps;
    for (int i = 0; i < count; ++i) {
        const App& base = catalogue[i % size];
        const int round = i / size;
        if (round == 0) {
            apps.push_back(base);
        } else {
            const std::string n = std::to_string(round + 1);
            apps.push_back({base.packageName + n, base.displayName + " " + n});
        }
    }
    return apps;
}

void Sandbox::searchApps(const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    auto invalid = [&](std::string_view message) {
        res.status = 400;
        res.set_content(googleError(400, message), kJson);
    };
    int pageSize = 50;
    if (req.has_param("pageSize")) {
        if (!parseInt(req.get_param_value("pageSize"), pageSize) || pageSize < 0)
            return invalid("Invalid value at 'page_size' (TYPE_INT32)");
        if (pageSize == 0) pageSize = 50;
        pageSize = std::min(pageSize, 1000);
    }
    int offset = 0;
    if (const std::string token = req.get_param_value("pageToken"); !token.empty()) {
        std::string decoded;
        if (!decodeBase64Url(token, decoded) || decoded.rfind(kPagePrefix, 0) != 0 ||
            !parseInt(std::string_view(decoded).substr(kPagePrefix.size()), offset) || offset < 0 ||
            offset > static_cast<int>(apps_.size()))
            return invalid("Invalid page token.");
    }
    const int end = std::min(offset + pageSize, static_cast<int>(apps_.size()));
    std::string items;
    for (int i = offset; i < end; ++i) {
        const App& app = apps_[i];
        items += (items.empty() ? "" : ",") + std::string("{\"name\":") +
                 jsonQuote("apps/" + app.packageName) + ",\"packageName\":" + jsonQuote(app.packageName) +
                 ",\"displayName\":" + jsonQuote(app.displayName) + "}";
    }
    // Like Google's JSON mapping, empty lists and the last page's token are left out, not sent empty.
    std::string body;
    if (!items.empty()) body = "\"apps\":[" + items + "]";
    if (end < static_cast<int>(apps_.size()))
        body += (body.empty() ? "" : ",") + std::string("\"nextPageToken\":") +
                jsonQuote(base64Url(std::string(kPagePrefix) + std::to_string(end)));
    res.set_content("{" + body + "}", kJson);
}
