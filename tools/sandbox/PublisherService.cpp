/*
 * Plays the Android Publisher API over HTTP, with JSON put together by hand from catalog profiles
 * and PNGs drawn on request. A handler has the token checked first, then resolves the app and, on
 * the edit routes, the edit; a check that fails has already written the reply, so the handler just
 * returns. Only open edits and developer replies last between requests, in two maps guarded by the
 * monitor's mutex. Reviews are fetched anew per request and overlaid with the stored replies. A
 * client opens an edit, reads tracks, details and images under its id, then deletes it; image
 * links lead back to the image route here, which asks for no token.
 */
#include "sandbox/PublisherService.h"

#include "sandbox/Catalog.h"
#include "sandbox/Monitor.h"
#include "sandbox/OAuthService.h"
#include "sandbox/Origin.h"
#include "sandbox/Wire.h"

#include <httplib.h>
#include <simdjson.h>

#include <array>
#include <cstdint>

namespace sandbox {

namespace {

constexpr const char* kJson = "application/json; charset=UTF-8";
constexpr std::size_t kReplyLimit = 350; // characters Play allows in a reply
constexpr std::string_view kNotFound = "No application was found for the given package name.";

// Uses the wall clock, because the results go to clients as dates; a steady clock has no fixed
// relation to 1970.
std::int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Seconds go out as a quoted string and nanos as a bare number, as protobuf's JSON mapping does
// for 64-bit and 32-bit integers.
std::string timestamp(std::int64_t seconds, int nanos = 0) {
    return "{\"seconds\":" + jsonQuote(std::to_string(seconds)) + ",\"nanos\":" + std::to_string(nanos) + "}";
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continuation bytes
// have. "é" is two bytes, 0xC3 0xA9, and counts once.
std::size_t codePoints(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xc0) != 0x80;
    return n;
}

// The CRC-32 that ends each PNG chunk, one table lookup per byte. The table is built on the first
// call, and the language makes other threads wait until that is done.
std::uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register starts as all ones and is inverted at the end, as PNG requires; empty input
    // therefore gives 0.
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Writes the highest byte first, the order PNG uses throughout: 64 becomes 00 00 00 40.
void putBig32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xff);
}

// A PNG in a colour of the app's own, so listing images are real images (stored deflate): an icon is a
// framed square, a feature graphic a banner shading from the colour to black.
std::string plainPng(std::string_view seed, int width, int height, bool framed) {
    // The low three bytes of the hash become red, green and blue, so the same seed gives the same
    // colour for as long as the program runs.
    const std::uint64_t h = std::hash<std::string_view>{}(seed);
    // An icon 64 pixels wide gets a white frame of 8. With 0 the border test below is false for
    // each pixel.
    const int frame = framed ? width / 8 : 0;
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // Each PNG row starts with a filter byte, 0 for unfiltered. Without it a decoder would
        // take the first red value for the filter.
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const bool border = x < frame || y < frame || x >= width - frame || y >= height - frame;
            // Brightness in 256ths: an icon keeps its full colour, while a banner 256 wide goes
            // from 256 at x = 0 down to 97 at x = 255, where a channel of 200 becomes 75.
            const int shade = framed ? 256 : 256 - 160 * x / width;
            for (int channel = 0; channel < 3; ++channel)
                raw += static_cast<char>(border ? 255 : ((h >> (8 * channel)) & 0xff) * shade / 256);
        }
    }
    // The two-byte zlib header; PNG image data must be a zlib stream even when nothing is
    // compressed.
    std::string z = "\x78\x01";
    // The two halves of Adler-32, the checksum that closes a zlib stream. It runs over the raw
    // rows, not over the block headers added below.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so longer data is split. The icon's 64 rows of 193 bytes
    // make 12352 and fit in one block; the banner's 125 rows of 769 make 96125, split into 65535
    // and 30590. The test for 0 gives empty input its one closing block too.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
        // Bit 0 marks the last block and the zero bits above it mean stored; a decoder reads on
        // until it meets that mark.
        z += static_cast<char>(at + len >= raw.size() ? 1 : 0);
        // The length goes low byte first, followed by its complement as a check: 12352 is 0x3040
        // and gives 40 30 bf cf.
        z += static_cast<char>(len & 0xff);
        z += static_cast<char>(len >> 8);
        z += static_cast<char>(~len & 0xff);
        z += static_cast<char>((~len >> 8) & 0xff);
        z.append(raw, at, len);
    }
    // Unlike the block lengths, the checksum is written high byte first, with b in the upper half.
    putBig32(z, (b << 16) | a);
    // The length counts the data alone, while the CRC covers type and data. That is why the two
    // are joined before the checksum is taken.
    auto chunk = [](std::string& out, const char* type, const std::string& data) {
        putBig32(out, static_cast<std::uint32_t>(data.size()));
        const std::string body = std::string(type, 4) + data;
        out += body;
        putBig32(out, crc32(body));
    };
    std::string header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    // The explicit length 5 keeps the zero bytes; built from the bare literal, the string would
    // end after the second byte.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

} // namespace

// All four are kept as references, so they must outlive the service.
PublisherService::PublisherService(Monitor& monitor, const Catalog& catalog, const OAuthService& oauth,
                                   const Origin& origin)
    : monitor_(monitor), catalog_(catalog), oauth_(oauth), origin_(origin) {}

// Counts the open edits of all apps together. An edit leaves the count only through deleteEdit.
int PublisherService::openEdits() const {
    std::lock_guard lock(monitor_.mutex());
    return static_cast<int>(edits_.size());
}

// Knows only replies sent through replyToReview; one that a generated review already carries is
// not found here.
std::string PublisherService::replyOf(const std::string& reviewId) const {
    std::lock_guard lock(monitor_.mutex());
    auto it = replies_.find(reviewId);
    return it == replies_.end() ? std::string() : it->second.first;
}

// Handlers read the path by group number: 1 is the package, 2 the edit or review id, 3 and 4 the
// language and image type. A new group in a pattern shifts those after it. The routes capture
// this, so the service must live as long as the server handles requests.
void PublisherService::addRoutes(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    const std::string app = R"(/androidpublisher/v3/applications/([^/]+))";
    server.Post(app + "/edits", [this](const Request& req, Response& res) { createEdit(req, res); });
    server.Delete(app + "/edits/([^/]+)",
                  [this](const Request& req, Response& res) { deleteEdit(req, res); });
    server.Get(app + "/edits/([^/]+)/tracks",
               [this](const Request& req, Response& res) { tracks(req, res); });
    server.Get(app + "/edits/([^/]+)/details",
               [this](const Request& req, Response& res) { details(req, res); });
    server.Get(app + "/edits/([^/]+)/listings/([^/]+)/([^/]+)",
               [this](const Request& req, Response& res) { listingImages(req, res); });
    server.Get(app + "/reviews", [this](const Request& req, Response& res) { listReviews(req, res); });
    server.Post(app + "/reviews/([^/]+):reply",
                [this](const Request& req, Response& res) { replyToReview(req, res); });
    // Google's image server takes a size after "=" (=s44, =w640-h360), which this one ignores.
    server.Get(R"(/images/([^/]+)/([A-Za-z]+)-(\d+)\.png(?:=[A-Za-z0-9-]*)?)",
               [](const Request& req, Response& res) {
                   // The seed joins package and image type, so an app's icon and banner are
                   // coloured separately. The index is left out, which makes all screenshots of an
                   // app the same picture.
                   const bool banner = req.matches[2].str() == "featureGraphic";
                   res.set_content(plainPng(req.matches[1].str() + req.matches[2].str(), banner ? 256 : 64,
                                            banner ? 125 : 64, !banner),
                                   "image/png");
               });
}

const Profile* PublisherService::appOf(const httplib::Request& req, httplib::Response& res) const {
    return catalog_.appOf(req, res, kNotFound);
}

// Records a new id against the package, which withEdit compares later. Suspension is tested before
// the id is made, so a refused call leaves nothing in edits_.
void PublisherService::createEdit(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kPublisher)) return;
    const Profile* p = appOf(req, res);
    if (!p) return;
    if (catalog_.suspended(*p)) {
        // Google's wording for this case is not documented; clients look for "suspended" in a 403.
        res.status = 403;
        return res.set_content(
            googleError(403, "This app has been suspended on Google Play and can no longer be edited."),
            kJson);
    }
    // Play's edit ids are long runs of digits.
    std::string id;
    // Turns each character of the token into a digit by its code modulo 10: 'A' is 65 and becomes
    // 5.
    for (unsigned char c : randomToken(15))
        id += static_cast<char>('0' + c % 10);
    {
        std::lock_guard lock(monitor_.mutex());
        edits_[id] = p->packageName;
    }
    // Announces an expiry 604800 seconds ahead. It is only told to the client: an edit stays open
    // past it until deleted.
    res.set_content("{\"id\":" + jsonQuote(id) + ",\"expiryTimeSeconds\":" +
                        jsonQuote(std::to_string(nowSeconds() + 7 * 24 * 3600)) + "}",
                    kJson);
}

// Every edit route first checks that the edit is open and belongs to the app.
const Profile* PublisherService::withEdit(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kPublisher)) return nullptr;
    const Profile* p = appOf(req, res);
    if (!p) return nullptr;
    // The lock ends with this function, so deleteEdit has to take it again. What is returned is
    // the profile, not a place in edits_, and stays usable if another request deletes the edit
    // meanwhile.
    std::lock_guard lock(monitor_.mutex());
    auto it = edits_.find(req.matches[2].str());
    // An id that belongs to another app gets the same 404 as an unknown one.
    if (it != edits_.end() && it->second == p->packageName) return p;
    res.status = 404;
    res.set_content(googleError(404, "Edit not found for this application."), kJson);
    return nullptr;
}

void PublisherService::deleteEdit(const httplib::Request& req, httplib::Response& res) {
    if (!withEdit(req, res)) return;
    std::lock_guard lock(monitor_.mutex());
    // Erasing by key does nothing if a parallel request was quicker, and both then answer 204. A
    // later delete gets withEdit's 404.
    edits_.erase(req.matches[2].str());
    res.status = 204;
}

void PublisherService::tracks(const httplib::Request& req, httplib::Response& res) {
    const Profile* p = withEdit(req, res);
    if (!p) return;
    const std::int64_t code = versionCode(*p);
    // The extra text is spliced in as raw JSON after the status, so it must begin with its own
    // comma.
    auto release = [&](std::int64_t version, const char* status, const char* extra = "") {
        return "{\"name\":" + jsonQuote(versionName(version)) + ",\"versionCodes\":[" +
               jsonQuote(std::to_string(version)) + "],\"status\":" + jsonQuote(status) + extra +
               ",\"releaseNotes\":[{\"language\":\"en-US\",\"text\":\"Bug fixes and improvements.\"}]}";
    };
    // A track without releases leaves the field out instead of sending an empty list:
    // {"track":"alpha"}.
    auto track = [](const char* name, const std::string& releases) {
        return std::string("{\"track\":\"") + name + "\"" +
               (releases.empty() ? "" : ",\"releases\":[" + releases + "]") + "}";
    };
    std::string tracks;
    // There is no default: a new Release value without a case here would answer with an empty
    // track list.
    switch (p->release) {
    // These three report the same tracks, so tracks alone do not tell a removed app from a live
    // one. With version code 300, divisible by 3, production holds 301 in progress for a fifth of
    // users beside 300 completed; with 301 it holds just 301.
    case Release::Live:
    case Release::Removed:
    case Release::Suspended:
        // Some live apps are halfway through a staged rollout of their next version.
        tracks =
            track("production", code % 3 == 0 ? release(code + 1, "inProgress", ",\"userFraction\":0.2") +
                                                    "," + release(code, "completed")
                                              : release(code, "completed")) +
            "," + track("beta", release(code + 1, "completed")) + "," + track("alpha", "") + "," +
            track("internal", release(code + 2, "completed"));
        break;
    // The release reads as completed here too; the missing beta and alpha tracks are the
    // difference from a live app.
    case Release::InReview:
        tracks = track("production", release(code, "completed")) + "," +
                 track("internal", release(code, "completed"));
        break;
    // Production is listed but holds no release, so clients must cope with a track that lacks the
    // field.
    case Release::Testing:
        tracks = track("production", "") + "," + track("internal", release(code, "completed"));
        break;
    case Release::Draft:
        tracks = track("production", release(code, "draft")) + "," + track("internal", "");
        break;
    }
    res.set_content("{\"kind\":\"androidpublisher#tracksListResponse\",\"tracks\":[" + tracks + "]}", kJson);
}

void PublisherService::details(const httplib::Request& req, httplib::Response& res) {
    const Profile* p = withEdit(req, res);
    if (!p) return;
    res.set_content(
        "{\"defaultLanguage\":" + jsonQuote(p->language) +
            ",\"contactEmail\":\"support@example.com\",\"contactWebsite\":\"https://example.com/" +
            p->packageName + "\"}",
        kJson);
}

void PublisherService::listingImages(const httplib::Request& req, httplib::Response& res) {
    const Profile* p = withEdit(req, res);
    if (!p) return;
    const std::string language = req.matches[3].str();
    const std::string type = req.matches[4].str();
    // Doubles as the list of valid types: one with count 0 is known and answers an empty object,
    // one not listed is a 400.
    static const std::map<std::string, int> counts = {{"icon", 1},
                                                      {"featureGraphic", 1},
                                                      {"phoneScreenshots", 4},
                                                      {"sevenInchScreenshots", 0},
                                                      {"tenInchScreenshots", 0},
                                                      {"tvScreenshots", 0},
                                                      {"wearScreenshots", 0},
                                                      {"tvBanner", 0}};
    auto kind = counts.find(type);
    if (kind == counts.end()) {
        res.status = 400;
        return res.set_content(googleError(400, "Invalid value at 'image_type' (type.googleapis.com/"
                                                "google.play.publishing.v3.ImageType), \"" +
                                                    type + "\""),
                               kJson);
    }
    // Only the default listing has images; a draft has no feature graphic yet.
    int count = language == p->language ? kind->second : 0;
    // Screenshots go as well, so a draft shows its icon at most.
    if (p->release == Release::Draft && type != "icon") count = 0;
    std::string images;
    for (int i = 0; i < count; ++i) {
        // The index is added after the modulo, so images of one type get consecutive ids: 4200,
        // 4201 and so on if the hash leaves 4200.
        const std::string id =
            std::to_string(std::hash<std::string>{}(p->packageName + type) % 100000000 + i);
        // The path has to fit the image route's pattern in addRoutes: package, type, dash, index
        // and .png.
        images += (images.empty() ? "" : ",") + std::string("{\"id\":") + jsonQuote(id) + ",\"url\":" +
                  jsonQuote(origin_.url() + "/images/" + p->packageName + "/" + type + "-" +
                            std::to_string(i) + ".png") +
                  ",\"sha1Sum\":\"" + std::string(40, 'a') + "\",\"sha256Sum\":\"" + std::string(64, 'b') +
                  "\"}";
    }
    res.set_content(images.empty() ? "{}" : "{\"images\":[" + images + "]}", kJson);
}

void PublisherService::listReviews(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kPublisher)) return;
    const Profile* p = appOf(req, res);
    if (!p) return;
    int pageSize = 10;
    if (req.has_param("maxResults")) {
        // Text that does not start with a number parses as 0 and is refused along with zero and
        // negative sizes.
        pageSize = std::atoi(req.get_param_value("maxResults").c_str());
        if (pageSize <= 0) {
            res.status = 400;
            return res.set_content(googleError(400, "Invalid value for maxResults."), kJson);
        }
    }
    int offset = 0;
    if (const std::string token = req.get_param_value("token"); !token.empty()) {
        std::string decoded;
        if (!decodeBase64Url(token, decoded) || decoded.rfind("reviews:", 0) != 0) {
            res.status = 400;
            return res.set_content(googleError(400, "Invalid pagination token."), kJson);
        }
        // Skips the 8 characters of "reviews:". A position beyond the last review is no error: the
        // page is empty and has no next token.
        offset = std::atoi(decoded.c_str() + 8);
    }
    // The list is asked for again on each request and the token holds only a position in it, not a
    // snapshot.
    const auto all = reviews(*p, today());
    const int end = std::min(offset + pageSize, static_cast<int>(all.size()));
    std::string items;
    for (int i = std::max(0, offset); i < end; ++i) {
        // The time's fraction and the thumbs-up count come from the review's own seconds, so equal
        // input repeats them: seconds ending in 123 give 123000000 nanos, and the count is the
        // remainder by 7.
        const Review& r = all[i];
        // Starts from the reply the review comes with; one stored by replyToReview then replaces
        // both text and time.
        std::string reply = r.reply;
        std::int64_t replySeconds = r.replySeconds;
        {
            // Only the lookup: other requests wait on this lock to end their latency.
            std::lock_guard lock(monitor_.mutex());
            if (auto it = replies_.find(r.id); it != replies_.end())
                std::tie(reply, replySeconds) = it->second;
        }
        // Play prefixes user texts with a tab; clients are expected to trim.
        std::string item =
            "{\"reviewId\":" + jsonQuote(r.id) + ",\"authorName\":" + jsonQuote(r.author) +
            ",\"comments\":[{\"userComment\":{\"text\":" + jsonQuote("\t" + r.text) +
            ",\"lastModified\":" + timestamp(r.seconds, static_cast<int>(r.seconds % 1000) * 1000000) +
            ",\"starRating\":" + std::to_string(r.stars) + ",\"reviewerLanguage\":" + jsonQuote(r.language) +
            ",\"device\":" + jsonQuote(r.device) +
            ",\"androidOsVersion\":" + std::to_string(r.androidOsVersion) +
            ",\"appVersionCode\":" + std::to_string(r.appVersionCode) +
            ",\"appVersionName\":" + jsonQuote(r.appVersionName) +
            ",\"thumbsUpCount\":" + std::to_string(r.seconds % 7) +
            ",\"thumbsDownCount\":0,\"deviceMetadata\":{\"productName\":" + jsonQuote(r.productName) +
            ",\"ramMb\":6144,\"screenDensityDpi\":420}}}";
        if (!reply.empty())
            item += ",{\"developerComment\":{\"text\":" + jsonQuote(reply) +
                    ",\"lastModified\":" + timestamp(replySeconds) + "}}";
        // Closes the comments list and the review, which item leaves open so that the developer's
        // comment can follow the user's.
        items += (items.empty() ? "" : ",") + item + "]}";
    }
    // Page info is sent even for an empty page, so the parts after it can start with a comma
    // unchecked.
    std::string out = "\"pageInfo\":{\"totalResults\":" + std::to_string(all.size()) +
                      ",\"resultPerPage\":" + std::to_string(pageSize) +
                      ",\"startIndex\":" + std::to_string(offset) + "}";
    if (!items.empty()) out += ",\"reviews\":[" + items + "]";
    if (end < static_cast<int>(all.size()))
        out += ",\"tokenPagination\":{\"nextPageToken\":" +
               jsonQuote(base64Url("reviews:" + std::to_string(end))) + "}";
    res.set_content("{" + out + "}", kJson);
}

void PublisherService::replyToReview(const httplib::Request& req, httplib::Response& res) {
    if (!oauth_.authorised(req, res, OAuthService::kPublisher)) return;
    const Profile* p = appOf(req, res);
    if (!p) return;
    auto refuse = [&](int status, const std::string& message) {
        res.status = status;
        res.set_content(googleError(status, message), kJson);
    };
    // The text below is a view into this parser's memory, so the parser must live to the end of
    // the handler; the stored reply is a copy.
    simdjson::dom::parser parser;
    std::string_view text;
    // simdjson carries the first error through the chain, so broken JSON, a missing field and a
    // value that is not a string all end in this one refusal.
    if (parser.parse(req.body)["replyText"].get_string().get(text) || text.empty())
        return refuse(400, "Reply text must not be empty.");
    // The limit is in characters, not bytes: 200 Cyrillic letters take 400 bytes and pass.
    if (codePoints(text) > kReplyLimit)
        return refuse(400, "Reply text is too long (at most 350 characters).");
    const std::string id = req.matches[2].str();
    const auto all = reviews(*p, today());
    // The review must be in this app's own list. The map of replies is keyed by review id alone
    // and would not notice a wrong app.
    if (std::none_of(all.begin(), all.end(), [&](const Review& r) { return r.id == id; }))
        return refuse(404, "Review not found.");
    // Read once, so the stored time and the answered one agree.
    const std::int64_t now = nowSeconds();
    {
        std::lock_guard lock(monitor_.mutex());
        // A second reply to the same review replaces the first.
        replies_[id] = {std::string(text), now};
    }
    res.set_content(
        "{\"result\":{\"replyText\":" + jsonQuote(text) + ",\"lastEdited\":" + timestamp(now) + "}}", kJson);
}

} // namespace sandbox
