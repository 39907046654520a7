/*
 * Generates a list of made-up Play apps in the constructor, builds one profile for each, and
 * answers lookups from those two containers afterwards. Nothing here changes them once they are
 * built, so profile, find and appOf take no lock. The suspension overrides and the currency can
 * change during a run, so they are read and written under the monitor's mutex.
 */
#include "sandbox/Catalog.h"

#include "sandbox/Monitor.h"
#include "sandbox/Wire.h"

#include <httplib.h>

namespace sandbox {

Catalog::Catalog(int apps, Monitor& monitor) : monitor_(monitor), apps_(makeApps(apps)) {
    // The date is read once, so all profiles are generated relative to the same day even if
    // midnight passes during the loop.
    const Day now = today();
    for (std::size_t i = 0; i < apps_.size(); ++i)
        profiles_.emplace(apps_[i].packageName,
                          makeProfile(apps_[i].packageName, apps_[i].displayName, static_cast<int>(i), now));
}

std::vector<App> Catalog::makeApps(int count) {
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
        // Names repeat after the 12 entries, so later rounds add a number to keep package names
        // unique. For i = 12 the base is entry 0 and round is 1, which gives
        // com.example.habitloop2 and "Habit Loop 2".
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

const Profile& Catalog::profile(const std::string& packageName) const {
    return profiles_.at(packageName);
}

const Profile* Catalog::find(const std::string& packageName) const {
    auto it = profiles_.find(packageName);
    return it == profiles_.end() ? nullptr : &it->second;
}

const Profile* Catalog::appOf(const httplib::Request& req, httplib::Response& res,
                              std::string_view notFound) const {
    // On nullptr the response is already complete, so a handler should simply return.
    if (const Profile* app = find(req.matches[1].str())) return app;
    res.status = 404;
    res.set_content(googleError(404, notFound), "application/json; charset=UTF-8");
    return nullptr;
}

void Catalog::suspend(const std::string& packageName, bool suspended) {
    std::lock_guard lock(monitor_.mutex());
    suspended_[packageName] = suspended;
}

bool Catalog::suspended(const Profile& app) const {
    std::lock_guard lock(monitor_.mutex());
    // An override wins in both directions: a stored false lifts a generated suspension, which is
    // why the map keeps a bool rather than just the package name.
    auto override = suspended_.find(app.packageName);
    return override != suspended_.end() ? override->second : app.release == Release::Suspended;
}

void Catalog::setCurrency(std::string code) {
    std::lock_guard lock(monitor_.mutex());
    currency_ = std::move(code);
}

std::string Catalog::currency() const {
    std::lock_guard lock(monitor_.mutex());
    return currency_;
}

} // namespace sandbox
