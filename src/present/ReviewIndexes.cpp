/*
 * Keeps a word index for each app's reviews and builds the lacking ones off the UI thread.
 * `prepare` gathers the apps whose current list has neither a finished index nor a running build,
 * hands the lists to one background job and stores the results when it ends. `pending_` ties an
 * app to the number of its last build, and a result is stored only while that number still
 * matches.
 */
#include "present/ReviewIndexes.h"

#include "core/OffThread.h"

#include <QCoro/QCoroTask>
#include <QtDebug>
#include <utility>

std::shared_ptr<const ReviewIndex> ReviewIndexes::find(const AppData& app) const {
    const auto it = ready_.find(app.app.packageName);
    if (it == ready_.end() || !it->second.reviews.sameAs(app.reviews)) return nullptr;
    return it->second.index;
}

std::shared_ptr<const ReviewIndex> ReviewIndexes::findOrPrevious(const AppData& app) const {
    const auto it = ready_.find(app.app.packageName);
    // Hits are positions in the list, so an index of another length could not be mapped to these
    // reviews.
    if (it == ready_.end() || it->second.reviews.size() != app.reviews.size()) return nullptr;
    return it->second.index;
}

void ReviewIndexes::prepare(const std::vector<const AppData*>& apps) {
    const std::uint64_t build = ++builds_;
    std::vector<std::pair<std::string, SharedList<Review>>> wanted;
    for (const AppData* app : apps) {
        const std::string& id = app->app.packageName;
        if (find(*app)) continue;
        if (const auto p = pending_.find(id); p != pending_.end() && p->second.reviews.sameAs(app->reviews))
            continue;
        // Overwriting an older request also disowns its build: once build 2 is noted here, `mine`
        // refuses build 1's result.
        pending_[id] = {app->reviews, build};
        wanted.emplace_back(id, app->reviews);
    }
    if (wanted.empty()) return;
    // The lists are shared and immutable, and the copies the work holds keep them alive.
    using Built = std::vector<std::pair<std::string, Entry>>;
    auto building = offThread([wanted]() noexcept {
        Built out;
        out.reserve(wanted.size());
        try {
            for (const auto& [id, reviews] : wanted)
                out.emplace_back(id, Entry{reviews, std::make_shared<const ReviewIndex>(reviews.items())});
        } catch (const std::exception& e) {
            // Out of memory, most likely: those apps' reviews are then searched without hits.
            qWarning("Review search index not built: %s", e.what());
        }
        return out;
    });
    QCoro::connect(std::move(building), this, [this, wanted, build](Built&& done) {
        auto mine = [&](const std::string& id) {
            const auto p = pending_.find(id);
            return p != pending_.end() && p->second.build == build;
        };
        for (auto& [id, entry] : done)
            if (mine(id)) ready_[id] = std::move(entry);
        // Runs over `wanted`, not `done`, so apps whose index failed are cleared too and can be
        // asked for again. `mine` reads `pending_`, so this must follow the storing.
        for (const auto& w : wanted)
            if (mine(w.first)) pending_.erase(w.first);
        emit built();
    });
}
