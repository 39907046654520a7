#pragma once

#include "core/Records.h"
#include "present/ReviewSearch.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class ReviewSort { newest, oldest, lowest, highest };
enum class Answered { all, unanswered, answered };

// What a list of reviews shows: which reviews, found by which words, in which order.
struct ReviewFilter {
    std::optional<int> stars;
    Answered answered = Answered::all;
    std::optional<std::string> app; // package name
    std::optional<StorePlatform> store;
    std::optional<std::string> language; // as `reviewLanguage` gives it
    std::optional<std::string> country;  // as `reviewCountry` gives it
    std::optional<std::string> version;
    std::optional<QDate> from, to; // local days, both included
    ReviewSort sort = ReviewSort::newest;
    QString query;
    friend bool operator==(const ReviewFilter&, const ReviewFilter&) = default;
};

// The reviewer's language of a Play review ("tr" of "tr_TR"); App Store reviews name none.
std::optional<std::string> reviewLanguage(const AppData& app, const Review& r);
// The country as a two-letter code: the region of a Play reviewer's language, an App Store review's
// territory.
std::optional<std::string> reviewCountry(const AppData& app, const Review& r);

// The reviews of a set of apps (one app's tab, or every app in the inbox), ready to be filtered, searched
// and sorted at each keystroke.
class ReviewPool {
public:
    struct Ref {
        std::uint32_t app = 0;
        std::uint32_t review = 0;
        friend bool operator==(const Ref&, const Ref&) = default;
    };

    ReviewPool() = default;
    // The apps must outlive the pool.
    explicit ReviewPool(std::vector<const AppData*> apps);

    const std::vector<const AppData*>& apps() const { return apps_; }
    const AppData& app(Ref r) const { return *apps_[r.app]; }
    const Review& review(Ref r) const { return apps_[r.app]->reviews[r.review]; }
    std::size_t size() const { return newest_.size(); }

    // The reviews that pass the filter, in its order. With a query, `indexes` holds each app's index (in the
    // order of `apps()`); an app without one has no hits.
    std::vector<Ref> select(const ReviewFilter& filter,
                            const std::vector<std::shared_ptr<const ReviewIndex>>& indexes) const;

    // The values the reviews have, sorted, for the filter's choices.
    std::vector<std::string> languages() const;
    std::vector<std::string> countries() const;
    std::vector<std::string> versions() const;

private:
    std::vector<const AppData*> apps_;
    std::vector<Ref> newest_; // every review, newest first; one app's in stored order
};
