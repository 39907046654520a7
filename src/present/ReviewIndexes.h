#pragma once

#include "core/Records.h"
#include "present/ReviewSearch.h"

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The word indexes of the apps' reviews, each built off the UI thread and kept while its list of reviews is
// the current one.
class ReviewIndexes : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The app's index when it was built for this very list of reviews; null otherwise.
    std::shared_ptr<const ReviewIndex> find(const AppData& app) const;
    // Else, while that one is built, the index of the app's list before, when it holds as many reviews: the
    // same reviews with a reply recorded, most likely, whose words it lacks for a moment.
    std::shared_ptr<const ReviewIndex> findOrPrevious(const AppData& app) const;
    // Builds the indexes these apps lack, off the UI thread; `built` follows once they are there.
    void prepare(const std::vector<const AppData*>& apps);
    // Whether a build is under way.
    bool building() const { return !pending_.empty(); }

signals:
    void built();

private:
    struct Entry {
        SharedList<Review> reviews; // the list the index was built for, kept to know it again
        std::shared_ptr<const ReviewIndex> index;
    };
    struct Asked {
        SharedList<Review> reviews;
        std::uint64_t build = 0;
    };
    std::map<std::string, Entry> ready_;
    // The list last asked for per app, while its build runs: an older build's result is dropped.
    std::map<std::string, Asked> pending_;
    std::uint64_t builds_ = 0;
};
