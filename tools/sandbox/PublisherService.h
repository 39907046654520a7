#pragma once

#include "sandbox/Forward.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace sandbox {

// Android Publisher: edits with their tracks, details and listing images, reviews and developer replies, and
// the image server the listings point at.
class PublisherService {
public:
    PublisherService(Monitor& monitor, const Catalog& catalog, const OAuthService& oauth,
                     const Origin& origin);

    // Open edits, so a test can see that the client deleted its own.
    int openEdits() const;
    // The developer reply the sandbox holds for a Play review; empty when none was sent.
    std::string replyOf(const std::string& reviewId) const;

    void addRoutes(httplib::Server& server);

private:
    void createEdit(const httplib::Request& req, httplib::Response& res);
    // The app of an open edit that belongs to it, or nullptr after answering as Google does.
    const Profile* withEdit(const httplib::Request& req, httplib::Response& res);
    void deleteEdit(const httplib::Request& req, httplib::Response& res);
    void tracks(const httplib::Request& req, httplib::Response& res);
    void details(const httplib::Request& req, httplib::Response& res);
    void listingImages(const httplib::Request& req, httplib::Response& res);
    void listReviews(const httplib::Request& req, httplib::Response& res);
    void replyToReview(const httplib::Request& req, httplib::Response& res);
    const Profile* appOf(const httplib::Request& req, httplib::Response& res) const;

    Monitor& monitor_;
    const Catalog& catalog_;
    const OAuthService& oauth_;
    const Origin& origin_;
    std::map<std::string, std::string> edits_;                            // edit id -> package
    std::map<std::string, std::pair<std::string, std::int64_t>> replies_; // review id -> text, seconds
};

} // namespace sandbox
