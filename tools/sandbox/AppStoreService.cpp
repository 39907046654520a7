/*
 * Plays the part of the App Store Connect API over HTTP, for apps made from a small fixed
 * catalogue. Versions, reviews and sales figures are computed afresh for each request from the app
 * and the current or requested day, so they need no storage. What is stored is the public half of
 * each issued key and the review responses clients have sent or deleted, both guarded by the
 * monitor's mutex. A key from issueKey has to exist before a request can pass, because each
 * handler bound in addRoutes calls authorised first. A helper that returns false or null has
 * already written the error answer, so the handler just returns.
 */
#include "sandbox/AppStoreService.h"

#include "sandbox/Monitor.h"
#include "sandbox/Origin.h"
#include "sandbox/SandboxData.h"
#include "sandbox/Wire.h"

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <simdjson.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace sandbox {

namespace {

constexpr const char* kJson = "application/json";
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kMaxTokenLife = 20 * 60; // Apple refuses tokens that live longer
// How far ahead of this clock a token's issue time may lie. Expiry gets no such allowance.
constexpr std::int64_t kClockSkew = 60;
constexpr std::size_t kResponseLimit = 5970; // characters Apple allows in a developer response
// Handed out with each key and demanded again by the sales report's vendor filter, so both must
// use this one value.
constexpr const char* kVendor = "89213457";

// How one catalogue slot looks on the App Store: its versions (oldest first, as days before today) and
// its typical daily downloads.
struct IosRole {
    // The first six characters also begin the ids of the app's reviews, so changing an id changes
    // those too.
    const char* id;
    const char* name;
    const char* bundleId;
    // May be empty: the app is then listed normally and its version list comes back with no
    // entries.
    std::vector<std::pair<const char*, const char*>> versions; // version, state
    // Zero keeps the app out of the sales report altogether.
    double downloads;
};

// The list is built on the first call and lives until the program ends, so references into it stay
// valid.
const std::vector<IosRole>& roles() {
    static const std::vector<IosRole> catalogue = {
        {"1488102231",
         "Lumen Notes",
         "com.example.lumennotes",
         {{"2.3.0", "REPLACED_WITH_NEW_VERSION"},
          {"2.3.1", "READY_FOR_SALE"},
          {"2.4.0", "PREPARE_FOR_SUBMISSION"}},
         40},
        {"1502947710", "Tide Tables", "com.example.tidetables", {{"1.0.0", "WAITING_FOR_REVIEW"}}, 0},
        {"1539001842",
         "Star Chart",
         "com.example.starchart",
         {{"1.0.0", "DEVELOPER_REMOVED_FROM_SALE"}, {"1.1.0", "REJECTED"}},
         12},
        {"1570442396", "Quiet Timer", "com.example.quiettimer", {}, 0},
    };
    return catalogue;
}

// Wraps round when there are more apps than roles: with four roles, index 5 gives role 1.
const IosRole& roleOf(std::size_t index) {
    return roles()[index % roles().size()];
}

// Finds the position from the address, so `app` must be an element of `apps` itself. A copy would
// give a meaningless index.
std::size_t indexOf(const std::vector<IosApp>& apps, const IosApp& app) {
    return static_cast<std::size_t>(&app - apps.data());
}

// Gives the same number for the same input in every run, which std::hash doesn't promise; the
// generated data relies on that to look alike from one request to the next. The text is hashed
// byte by byte, then `a` and `b` are added in, so one text can yield many independent values.
std::uint64_t stableHash(std::string_view text, std::int64_t a, std::int64_t b = 0) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001b3ull;
    // The shifts and multiplications below spread a small change in `a` or `b` over all the bits.
    // Callers take small remainders such as % 5, which would otherwise follow a visible pattern
    // from one day or review to the next.
    h ^= static_cast<std::uint64_t>(a) * 0x9e3779b97f4a7c15ull + static_cast<std::uint64_t>(b);
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    return h ^ (h >> 31);
}

// Seconds from the epoch to the day's midnight in UTC.
std::int64_t daySeconds(Day day) {
    return std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count();
}

// Apple's date-times carry the Pacific offset: 2025-03-05T10:12:00-08:00.
std::string appleTime(std::int64_t epochSeconds) {
    // The offset is eight hours all year, without daylight saving, to agree with the fixed
    // "-08:00" written at the end.
    const std::int64_t local = epochSeconds - 8 * 3600;
    // Division in C++ rounds towards zero, so times before the epoch need the adjusted form to
    // round down. For epoch second 3600, local is -25200 and the day is -1, which leaves 61200
    // seconds: 17:00:00 on 1969-12-31. Without it the day would be 0 and the time negative.
    const Day day{std::chrono::days(local >= 0 ? local / kDay : (local - kDay + 1) / kDay)};
    const std::int64_t rest = local - daySeconds(day);
    char time[16];
    std::snprintf(time, sizeof time, "T%02d:%02d:%02d", static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return isoDay(day) + time + "-08:00";
}

// Leaves `out` untouched when it returns false.
bool parseIsoDay(const std::string& text, Day& out) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // The length rules out unpadded dates such as 2025-3-5. `tail` is there to catch a character
    // after the day: a count of exactly 3 means it found none.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return false;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    // Catches dates that have the right form but don't exist, such as 2025-02-30.
    if (!ymd.ok()) return false;
    out = ymd;
    return true;
}

// Month first, as the sales report writes dates: 5 March 2025 becomes 03/05/2025.
std::string usDate(Day day) {
    const std::chrono::year_month_day ymd(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
    return text;
}

// Compresses in a single call, and throws if zlib fails at either step.
std::string gzip(const std::string& data) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own,
    // which a .gz file needs.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives the largest size the output can reach, so one deflate call with Z_FINISH
    // has room to finish and no loop is needed.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the upper bound down to the bytes really written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked after deflateEnd, so the stream's memory is released before the exception leaves.
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

// A customer review as the catalogue makes it.
struct CustomerReview {
    std::string id;
    int rating = 5;
    std::string title;
    std::string body;
    std::string nickname;
    std::string territory;
    // Seconds since the epoch, in UTC; appleTime turns them into text on output.
    std::int64_t created = 0;
    std::optional<IosResponse> response; // the developer's answer
};

// The app's reviews of the last days, newest first; every third one answered.
std::vector<CustomerReview> customerReviews(const IosApp& app, std::size_t index, Day today) {
    // Review k takes entry k % 6 of both lists, so the second review has no title and the fifth
    // has no body. Clients meet both kinds of gap in every app's list.
    static const std::array<const char*, 6> titles = {"Exactly what I needed", "",    "Crashes on launch",
                                                      "Great, one wish",       "Meh", "Five stars"};
    static const std::array<const char*, 6> bodies = {
        "Simple, fast and no ads. Using it every day.",
        "Works well on my iPad too.",
        "Since the last update it closes right after opening. iPhone 12, iOS 17.",
        "Please add a dark mode widget.",
        "",
        "Çok beğendim, teşekkürler!"};
    static const std::array<const char*, 5> territories = {"USA", "GBR", "DEU", "TUR", "JPN"};
    std::vector<CustomerReview> reviews;
    // Five to seven reviews, depending on the app's position.
    const int count = 5 + static_cast<int>(index % 3);
    for (int k = 0; k < count; ++k) {
        // Seeded by the app and k but not by the day: a review keeps its id, rating, nickname and
        // country from one day to the next, and its date alone moves along with today.
        const std::uint64_t h = stableHash(app.id, k);
        CustomerReview r;
        // For app 1488102231 and k = 2 this gives 148810, 00 and 1002: "148810001002".
        r.id = app.id.substr(0, 6) + "00" + std::to_string(1000 + k);
        r.rating = 1 + static_cast<int>(h % 5);
        r.title = titles[static_cast<std::size_t>(k) % titles.size()];
        r.body = bodies[static_cast<std::size_t>(k) % bodies.size()];
        r.nickname = "user" + std::to_string(h % 100000);
        r.territory = territories[(h >> 8) % territories.size()];
        // Review k falls k + 1 days before today. The random part stays below 86000 seconds, less
        // than a day, so no review reaches into its neighbour's day: the list is newest first
        // without sorting, and nothing is dated today or later.
        r.created = daySeconds(today) - (k + 1) * kDay + static_cast<std::int64_t>((h >> 16) % 86000);
        // This picks k = 1 and k = 4. The response id is built from the review id, so it too is
        // the same on every request.
        if (k % 3 == 1)
            r.response = IosResponse{"resp-" + r.id, "Thank you for the feedback! We're on it.",
                                     r.created + 3600, "PUBLISHED"};
        reviews.push_back(std::move(r));
    }
    return reviews;
}

// Every app's reviews as the catalogue makes them.
std::vector<CustomerReview> allReviews(const std::vector<IosApp>& apps, Day today) {
    // Builds the reviews of all apps, since a review or response id arrives without its app.
    // Stored responses aren't in the result; callers add them afterwards.
    std::vector<CustomerReview> all;
    for (std::size_t i = 0; i < apps.size(); ++i)
        for (auto& r : customerReviews(apps[i], i, today))
            all.push_back(std::move(r));
    return all;
}

// The responses received or deleted since, in place of the catalogue's.
void applyResponses(std::vector<CustomerReview>& reviews,
                    const std::map<std::string, std::optional<IosResponse>>& responses) {
    // An entry holding nullopt means the response was deleted and clears the catalogue's answer,
    // while a review without an entry keeps it. The caller must hold the monitor's mutex when
    // passing responses_.
    for (auto& r : reviews)
        if (auto it = responses.find(r.id); it != responses.end()) r.response = it->second;
}

// The daily summary sales report's columns, in Apple's order.
constexpr std::array<const char*, 28> kReportColumns = {"Provider",
                                                        "Provider Country",
                                                        "SKU",
                                                        "Developer",
                                                        "Title",
                                                        "Version",
                                                        "Product Type Identifier",
                                                        "Units",
                                                        "Developer Proceeds",
                                                        "Begin Date",
                                                        "End Date",
                                                        "Customer Currency",
                                                        "Country Code",
                                                        "Currency of Proceeds",
                                                        "Apple Identifier",
                                                        "Customer Price",
                                                        "Promo Code",
                                                        "Parent Identifier",
                                                        "Subscription",
                                                        "Period",
                                                        "Category",
                                                        "CMB",
                                                        "Device",
                                                        "Supported Platforms",
                                                        "Proceeds Reason",
                                                        "Preserved Pricing",
                                                        "Client",
                                                        "Order Type"};

// One day's report rows for every app: downloads (1F), updates (7F), re-downloads (3F) and an in-app
// purchase (IA1), so clients must pick the download rows themselves. Empty when nothing sold.
std::string salesReport(const std::vector<IosApp>& apps, Day day) {
    // Each country's share of the daily downloads; the shares add up to 1.
    static const std::array<std::pair<const char*, double>, 5> countries = {
        {{"US", 0.4}, {"GB", 0.15}, {"DE", 0.15}, {"TR", 0.1}, {"JP", 0.2}}};
    std::string rows;
    const auto row = [&](const IosApp& app, const char* type, std::int64_t units, const char* country,
                         const std::string& appleId, const std::string& parent, const char* price) {
        const std::string date = usDate(day);
        // The cells match kReportColumns by position alone and nothing checks it, so a column
        // added, removed or moved there needs the same change here.
        const std::vector<std::string> cells = {"APPLE",
                                                "US",
                                                app.bundleId.substr(app.bundleId.rfind('.') + 1),
                                                "Sandbox Developer",
                                                app.name,
                                                "1.0",
                                                type,
                                                std::to_string(units),
                                                price,
                                                date,
                                                date,
                                                "USD",
                                                country,
                                                "USD",
                                                appleId,
                                                price,
                                                "",
                                                parent,
                                                "",
                                                "",
                                                "Productivity",
                                                "",
                                                "iPhone",
                                                "iOS",
                                                "",
                                                "",
                                                "",
                                                ""};
        for (std::size_t i = 0; i < cells.size(); ++i)
            rows += (i ? "\t" : "") + cells[i];
        rows += '\n';
    };
    for (const auto& app : apps) {
        const double scale = roleOf(indexOf(apps, app)).downloads;
        // Apps without downloads get no rows of any type, not even updates.
        if (scale <= 0) continue;
        // The day's number goes into every hash below, so asking again for the same day returns
        // the same report.
        const std::int64_t key = daySeconds(day) / kDay;
        for (const auto& [country, share] : countries) {
            // Lies between 0.5 and 1.499. For 40 daily downloads and a share of 0.4 the base is
            // 16, so the units vary from 8 to 24.
            const double wobble =
                0.5 + static_cast<double>(stableHash(app.id + country, key) % 1000) / 1000.0;
            const auto units = static_cast<std::int64_t>(std::llround(scale * share * wobble));
            if (units > 0) row(app, "1F", units, country, app.id, "", "0");
            // The country isn't part of this hash, so on a given day an app has a re-download row
            // in all five countries or in none.
            if (stableHash(app.id, key, 3) % 4 == 0) row(app, "3F", 1, country, app.id, "", "0");
        }
        // Written once per app, outside the country loop: 20 updates for 40 downloads. It
        // guarantees that an app with downloads has at least one row every day.
        row(app, "7F", static_cast<std::int64_t>(scale / 2), "US", app.id, "", "0");
        // On about one day in three. The purchase gets an id of its own, the app's id with a 9
        // added, and names the app as its parent.
        if (stableHash(app.id, key, 7) % 3 == 0) row(app, "IA1", 1, "US", app.id + "9", app.id, "2.99");
    }
    // No header either, so the caller can tell a day without sales by an empty string.
    if (rows.empty()) return rows;
    std::string header;
    for (std::size_t i = 0; i < kReportColumns.size(); ++i)
        header += std::string(i ? "\t" : "") + kReportColumns[i];
    return header + "\n" + rows;
}

// Only the requested attributes when the request names them in fields[type], as the API does.
std::string attributes(const httplib::Request& req, const std::string& type,
                       const std::vector<std::pair<std::string, std::string>>& all) {
    // A request with fields[apps]=name,sku gets those two attributes. A missing or empty parameter
    // leaves `names` empty, which means all of them.
    const std::string wanted = req.get_param_value("fields[" + type + "]");
    std::vector<std::string> names;
    for (std::size_t start = 0; !wanted.empty() && start <= wanted.size();) {
        // find gives npos after the last comma; min turns that into the end of the text. For
        // "name,sku" the pieces end at 4 and 8, then start becomes 9, passes the size and ends the
        // loop.
        const std::size_t comma = std::min(wanted.find(',', start), wanted.size());
        names.push_back(wanted.substr(start, comma - start));
        start = comma + 1;
    }
    std::string out = "{";
    // The values are JSON already and are copied as they are, so callers quote strings beforehand.
    // Order follows `all`, not the request, and a requested name that isn't in `all` is ignored.
    for (const auto& [name, json] : all) {
        if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end()) continue;
        // `out` starts as the opening brace, so a size above 1 means an attribute has been written
        // and a comma is due.
        out += (out.size() > 1 ? "," : "") + jsonQuote(name) + ":" + json;
    }
    return out + "}";
}

// A customerReviewResponses resource; with its review's linkage where the API gives it.
std::string responseResource(const httplib::Request& req, const std::string& base,
                             const IosResponse& response, const std::string* reviewId) {
    // A null `reviewId` leaves out the relationships part. `base` is the server's own address, put
    // in front of the self link.
    std::string out = "{\"type\":\"customerReviewResponses\",\"id\":" + jsonQuote(response.id) +
                      ",\"attributes\":" +
                      attributes(req, "customerReviewResponses",
                                 {{"responseBody", jsonQuote(response.body)},
                                  {"lastModifiedDate", jsonQuote(appleTime(response.modified))},
                                  {"state", jsonQuote(response.state)}});
    if (reviewId)
        out += ",\"relationships\":{\"review\":{\"data\":{\"type\":\"customerReviews\",\"id\":" +
               jsonQuote(*reviewId) + "}}}";
    return out + ",\"links\":{\"self\":" + jsonQuote(base + "/v1/customerReviewResponses/" + response.id) +
           "}}";
}

// limit as the API reads it: a number from 1 to 200, or the default.
bool readLimit(const httplib::Request& req, httplib::Response& res, std::size_t fallback, std::size_t& out) {
    // Set first, so a request without the parameter gets the default.
    out = fallback;
    if (!req.has_param("limit")) return true;
    const std::string text = req.get_param_value("limit");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // `*end` catches trailing text as in "50x", and the empty check catches "limit=". A number too
    // big for long comes back from strtol as its largest or smallest value and fails the range
    // test.
    if (text.empty() || *end != '\0' || value < 1 || value > 200) {
        res.status = 400;
        res.set_content(appleError(400, "PARAMETER_ERROR.INVALID", "A parameter has an invalid value",
                                   "'" + text + "' is not a valid value for the parameter 'limit'."),
                        kJson);
        return false;
    }
    out = static_cast<std::size_t>(value);
    return true;
}

// Ten characters from A to Z and 0 to 9, the shape of the key ids Apple gives out. Each random
// character is mapped into the alphabet by its remainder, and the result is cut to ten.
std::string keyId() {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string id;
    for (unsigned char c : randomToken(10))
        id += alphabet[c % 36];
    return id.substr(0, 10);
}

std::string uuid() {
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char c : randomToken(32)) {
        // The sizes count the dashes already added, which gives groups of 8, 4, 4, 4 and 12
        // digits: 32 digits and 4 dashes make the 36 at which the loop stops.
        if (id.size() == 8 || id.size() == 13 || id.size() == 18 || id.size() == 23) id += '-';
        id += hex[c % 16];
        if (id.size() == 36) break;
    }
    return id;
}

// Whether `signature` (JWS form: r and s, 32 bytes each) signs `input` with the public key.
bool verifyEs256(EVP_PKEY* key, std::string_view input, std::string_view signature) {
    // OpenSSL checks ECDSA signatures in DER form, while a token carries r and s as bare bytes.
    // The function therefore rebuilds the pair and encodes it before verifying. Another length
    // can't be such a pair and is refused before any byte is read.
    if (signature.size() != 64) return false;
    const auto* raw = reinterpret_cast<const unsigned char*>(signature.data());
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn(raw, 32, nullptr);
    BIGNUM* s = BN_bin2bn(raw + 32, 32, nullptr);
    // ECDSA_SIG_set0 takes over r and s when it succeeds, so from then on freeing `sig` frees them
    // too. If it fails they still belong to this function and are freed one by one; the free
    // functions accept null.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig, r, s) != 1) {
        BN_free(r);
        BN_free(s);
        ECDSA_SIG_free(sig);
        return false;
    }
    // A null pointer makes i2d_ECDSA_SIG allocate the buffer itself, which is why it is released
    // with OPENSSL_free below.
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    if (derLength <= 0) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Compared with 1 because OpenSSL returns 0 for a wrong signature and may return a negative
    // number for an error; read as a plain bool, the latter would count as success.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                    EVP_DigestVerify(ctx, der, static_cast<std::size_t>(derLength),
                                     reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
    EVP_MD_CTX_free(ctx);
    OPENSSL_free(der);
    return ok;
}

std::int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

AppStoreService::AppStoreService(int apps, Monitor& monitor, const Origin& origin)
    : monitor_(monitor), origin_(origin), apps_(makeApps(apps)) {}

// The first round uses the roles as they are; later rounds append a number to the id, name and
// bundle id. App 5 is in round 1 and becomes "15029477102", "Tide Tables 2" and
// "com.example.tidetables2". A count of zero or less gives no apps.
std::vector<IosApp> AppStoreService::makeApps(int count) {
    std::vector<IosApp> apps;
    for (int i = 0; i < count; ++i) {
        const IosRole& role = roleOf(static_cast<std::size_t>(i));
        const int round = i / static_cast<int>(roles().size());
        if (round == 0) {
            apps.push_back({role.id, role.name, role.bundleId});
        } else {
            const std::string n = std::to_string(round + 1);
            apps.push_back({role.id + n, role.name + (" " + n), role.bundleId + n});
        }
    }
    return apps;
}

std::string AppStoreService::vendorNumber() {
    return kVendor;
}

// Makes a new key pair, returns the private half as PEM text along with its ids, and remembers the
// public half under the key id for authorised to look up. Throws if OpenSSL fails, before anything
// is stored.
AppStoreKey AppStoreService::issueKey() {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key) throw std::runtime_error("cannot make a P-256 key");
    // Only the public half is kept: the server never needs to sign.
    unsigned char* der = nullptr;
    // Writing the key out in its public form and reading it back gives a separate key object
    // without the private part.
    const int derLength = i2d_PUBKEY(key.get(), &der);
    // d2i_PUBKEY moves the pointer it is given past what it read, so it gets a copy and `der`
    // still points to the start for OPENSSL_free.
    const unsigned char* read = der;
    std::shared_ptr<EVP_PKEY> publicKey(derLength > 0 ? d2i_PUBKEY(nullptr, &read, derLength) : nullptr,
                                        EVP_PKEY_free);
    OPENSSL_free(der);
    BIO* bio = BIO_new(BIO_s_mem());
    if (!publicKey || !bio ||
        PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        BIO_free(bio);
        throw std::runtime_error("cannot write the key");
    }
    // Points into memory owned by the BIO. The text must be copied into the string before
    // BIO_free.
    char* pem = nullptr;
    const long length = BIO_get_mem_data(bio, &pem);
    AppStoreKey issued{uuid(), keyId(), std::string(pem, static_cast<std::size_t>(length)), kVendor};
    BIO_free(bio);
    // Locked just for storing, as making the key touches no shared state.
    std::lock_guard lock(monitor_.mutex());
    keys_[issued.keyId] = {issued.issuer, std::move(publicKey)};
    return issued;
}

// Later tokens naming this key are refused with 401. A request that has already fetched the key
// holds its own reference and can still finish. An unknown id changes nothing.
void AppStoreService::revokeKey(const std::string& keyId) {
    std::lock_guard lock(monitor_.mutex());
    keys_.erase(keyId);
}

// "key" carries the key's id; the private key itself is under "p8".
std::string AppStoreService::ascJson(const AppStoreKey& key) {
    return "{\"issuer\":" + jsonQuote(key.issuer) + ",\"key\":" + jsonQuote(key.keyId) +
           ",\"p8\":" + jsonQuote(key.p8) + ",\"vendor\":" + jsonQuote(key.vendor) + "}";
}

// Maps review ids to the text clients have sent. The catalogue's own answers aren't included, and
// deleted responses are skipped. The result is a copy, so the caller can read it without the lock.
std::map<std::string, std::string> AppStoreService::reviewResponses() const {
    std::lock_guard lock(monitor_.mutex());
    std::map<std::string, std::string> bodies;
    for (const auto& [review, response] : responses_)
        if (response) bodies[review] = response->body;
    return bodies;
}

// Checks a bearer token of the JWT kind: form, header, claims, times, key and finally signature.
// Every failure gets the same bare 401, so the answer doesn't tell a client which check it failed.
bool AppStoreService::authorised(const httplib::Request& req, httplib::Response& res) const {
    const auto refuse = [&res] {
        res.status = 401;
        res.set_content(appleError(401), kJson);
        return false;
    };
    constexpr std::string_view prefix = "Bearer ";
    const std::string header = req.get_header_value("Authorization");
    if (header.compare(0, prefix.size(), prefix) != 0) return refuse();
    const std::string token = header.substr(prefix.size());
    const std::size_t dot1 = token.find('.');
    // Without the test for npos, dot1 + 1 would wrap round to 0 and the search would start again
    // from the beginning.
    const std::size_t dot2 = dot1 == std::string::npos ? dot1 : token.find('.', dot1 + 1);
    // A token has exactly three parts, so a missing second dot and a third one are both refused.
    if (dot2 == std::string::npos || token.find('.', dot2 + 1) != std::string::npos) return refuse();
    std::string headerJson, payloadJson, signature;
    if (!decodeBase64Url(std::string_view(token).substr(0, dot1), headerJson) ||
        !decodeBase64Url(std::string_view(token).substr(dot1 + 1, dot2 - dot1 - 1), payloadJson) ||
        !decodeBase64Url(std::string_view(token).substr(dot2 + 1), signature))
        return refuse();

    // One parser each, because a simdjson parser reuses its memory on the next parse. The views
    // read below, such as `kid` and `iss`, point into that memory and are needed until the key has
    // been found.
    simdjson::dom::parser headerParser, payloadParser;
    simdjson::dom::object head, claims;
    std::string_view alg, kid, typ, iss, aud;
    std::int64_t iat = 0, exp = 0;
    // Each get returns an error code that is nonzero on failure, so the chain stops at the first
    // member that is absent or of the wrong type. The algorithm is fixed here and not taken from
    // the token.
    if (headerParser.parse(headerJson).get_object().get(head) || head["alg"].get_string().get(alg) ||
        head["kid"].get_string().get(kid) || head["typ"].get_string().get(typ) || alg != "ES256" ||
        typ != "JWT")
        return refuse();
    if (payloadParser.parse(payloadJson).get_object().get(claims) || claims["iss"].get_string().get(iss) ||
        claims["aud"].get_string().get(aud) || claims["iat"].get_int64().get(iat) ||
        claims["exp"].get_int64().get(exp) || aud != "appstoreconnect-v1")
        return refuse();
    const std::int64_t now = nowSeconds();
    // A token expires at the very second of `exp`. One issued now may run for 1200 seconds but not
    // 1201, and one issued up to 60 seconds ahead of this clock passes.
    if (exp <= now || iat > now + kClockSkew || exp - iat > kMaxTokenLife) return refuse();

    std::shared_ptr<EVP_PKEY> key;
    {
        std::lock_guard lock(monitor_.mutex());
        const auto it = keys_.find(std::string(kid));
        // A known key id isn't enough: the issuer must be the one handed out with that key.
        if (it == keys_.end() || it->second.issuer != iss) return refuse();
        // Copying the shared pointer keeps the key alive if it is revoked meanwhile, so the slow
        // signature check can run without holding the mutex.
        key = it->second.publicKey;
    }
    // The signature covers the first two parts as they were sent, still encoded and with the dot
    // between them. The claims above were read before this check, so no request may be accepted
    // without passing it.
    if (!verifyEs256(key.get(), std::string_view(token).substr(0, dot2), signature)) return refuse();
    return true;
}

// Takes the app id from the route's first captured group. The result points into apps_, which is
// what lets the callers pass it to indexOf.
const IosApp* AppStoreService::appOf(const httplib::Request& req, httplib::Response& res) const {
    const std::string id = req.matches[1].str();
    const auto it = std::find_if(apps_.begin(), apps_.end(), [&id](const IosApp& a) { return a.id == id; });
    if (it != apps_.end()) return &*it;
    res.status = 404;
    res.set_content(appleError(404, "NOT_FOUND", "The specified resource does not exist",
                               "There is no resource of type 'apps' with id '" + id + "'"),
                    kJson);
    return nullptr;
}

void AppStoreService::addRoutes(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    // The handlers keep a pointer to this object, so it must outlive the server's use of them. In
    // the patterns ([^/]+) takes a single path segment, which the handler reads as matches[1].
    server.Get("/v1/apps", [this](const Request& req, Response& res) { listApps(req, res); });
    server.Get(R"(/v1/apps/([^/]+)/appStoreVersions)",
               [this](const Request& req, Response& res) { listVersions(req, res); });
    server.Get(R"(/v1/apps/([^/]+)/customerReviews)",
               [this](const Request& req, Response& res) { listReviews(req, res); });
    server.Post("/v1/customerReviewResponses",
                [this](const Request& req, Response& res) { respond(req, res); });
    server.Get(R"(/v1/customerReviews/([^/]+)/response)",
               [this](const Request& req, Response& res) { readResponse(req, res); });
    server.Delete(R"(/v1/customerReviewResponses/([^/]+))",
                  [this](const Request& req, Response& res) { deleteResponse(req, res); });
    server.Get("/v1/salesReports", [this](const Request& req, Response& res) { sendSalesReport(req, res); });
}

void AppStoreService::listApps(const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    std::size_t limit = 0;
    if (!readLimit(req, res, 50, limit)) return;
    const std::string self = origin_.url() + "/v1/apps";
    std::string data;
    // The limit shortens the data, while the total below still counts every app. No link to a next
    // page is given.
    for (std::size_t i = 0; i < apps_.size() && i < limit; ++i) {
        const IosApp& app = apps_[i];
        data += (i ? "," : "") + std::string("{\"type\":\"apps\",\"id\":") + jsonQuote(app.id) +
                ",\"attributes\":" +
                attributes(req, "apps",
                           {{"name", jsonQuote(app.name)},
                            {"bundleId", jsonQuote(app.bundleId)},
                            {"sku", jsonQuote(app.bundleId.substr(app.bundleId.rfind('.') + 1))},
                            {"primaryLocale", "\"en-US\""}}) +
                ",\"links\":{\"self\":" + jsonQuote(self + "/" + app.id) + "}}";
    }
    res.set_content("{\"data\":[" + data + "],\"links\":{\"self\":" + jsonQuote(self) +
                        "},\"meta\":{\"paging\":{\"total\":" + std::to_string(apps_.size()) +
                        ",\"limit\":" + std::to_string(limit) + "}}}",
                    kJson);
}

void AppStoreService::listVersions(const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    const IosApp* app = appOf(req, res);
    if (!app) return;
    std::size_t limit = 0;
    if (!readLimit(req, res, 50, limit)) return;
    // The role is found through the app's position, so an app from a later round has the same
    // versions as the first.
    const auto& versions = roleOf(indexOf(apps_, *app)).versions;
    // The variable hides the function of the same name, hence the namespace in front of the call.
    const std::int64_t today = daySeconds(sandbox::today());
    // Oldest first: the order is not promised, so clients sort by createdDate themselves.
    std::string data;
    for (std::size_t i = 0; i < versions.size() && i < limit; ++i) {
        const auto& [version, state] = versions[i];
        // Versions lie 30 days apart and end 30 days ago: three of them are created 90, 60 and 30
        // days before today, each at 01:00 UTC.
        const std::int64_t created =
            today - static_cast<std::int64_t>(versions.size() - i) * 30 * kDay + 3600;
        // New on each request, so a version's id can't be used to recognise it in a later list.
        const std::string id = uuid();
        data += (i ? "," : "") + std::string("{\"type\":\"appStoreVersions\",\"id\":") + jsonQuote(id) +
                ",\"attributes\":" +
                attributes(req, "appStoreVersions",
                           {{"platform", "\"IOS\""},
                            {"versionString", jsonQuote(version)},
                            {"appStoreState", jsonQuote(state)},
                            {"copyright", "\"2025 Sandbox Developer\""},
                            {"releaseType", "\"AFTER_APPROVAL\""},
                            {"createdDate", jsonQuote(appleTime(created))}}) +
                ",\"links\":{\"self\":" + jsonQuote(origin_.url() + "/v1/appStoreVersions/" + id) + "}}";
    }
    res.set_content("{\"data\":[" + data + "],\"links\":{\"self\":" +
                        jsonQuote(origin_.url() + "/v1/apps/" + app->id + "/appStoreVersions") +
                        "},\"meta\":{\"paging\":{\"total\":" + std::to_string(versions.size()) +
                        ",\"limit\":" + std::to_string(limit) + "}}}",
                    kJson);
}

void AppStoreService::listReviews(const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    const IosApp* app = appOf(req, res);
    if (!app) return;
    std::size_t limit = 0;
    if (!readLimit(req, res, 50, limit)) return;
    // Generated before taking the lock, which then covers just the reading of responses_.
    std::vector<CustomerReview> reviews = customerReviews(*app, indexOf(apps_, *app), sandbox::today());
    {
        std::lock_guard lock(monitor_.mutex());
        applyResponses(reviews, responses_);
    }
    const std::string sort = req.get_param_value("sort");
    // The list is made newest first, so the ascending order is a plain reversal, while
    // "-createdDate" or no sort at all keeps it. Sorting comes before the limit: limit=2 with
    // createdDate returns the two oldest reviews.
    if (sort == "createdDate")
        std::reverse(reviews.begin(), reviews.end());
    else if (!sort.empty() && sort != "-createdDate") {
        res.status = 400;
        res.set_content(appleError(400, "PARAMETER_ERROR.INVALID", "A parameter has an invalid value",
                                   "'" + sort + "' is not a valid value for the parameter 'sort'."),
                        kJson);
        return;
    }
    const bool withResponses = req.get_param_value("include") == "response";
    std::string data, included;
    for (std::size_t i = 0; i < reviews.size() && i < limit; ++i) {
        const CustomerReview& r = reviews[i];
        // The link is there for every review. The data member is added only when the request
        // includes responses, and is null for a review without an answer, so a client can tell
        // "none" from "not asked for".
        std::string response =
            "{\"links\":{\"self\":" +
            jsonQuote(origin_.url() + "/v1/customerReviews/" + r.id + "/relationships/response") + "}";
        if (withResponses)
            response += ",\"data\":" + (r.response ? "{\"type\":\"customerReviewResponses\",\"id\":" +
                                                         jsonQuote(r.response->id) + "}"
                                                   : std::string("null"));
        response += "}";
        data += (i ? "," : "") + std::string("{\"type\":\"customerReviews\",\"id\":") + jsonQuote(r.id) +
                ",\"attributes\":{\"rating\":" + std::to_string(r.rating) +
                ",\"title\":" + jsonQuote(r.title) + ",\"body\":" + jsonQuote(r.body) +
                ",\"reviewerNickname\":" + jsonQuote(r.nickname) +
                ",\"createdDate\":" + jsonQuote(appleTime(r.created)) +
                ",\"territory\":" + jsonQuote(r.territory) + "},\"relationships\":{\"response\":" + response +
                "},\"links\":{\"self\":" + jsonQuote(origin_.url() + "/v1/customerReviews/" + r.id) + "}}";
        // The full responses go in a separate list beside the reviews, tied to them by id, so the
        // review's own id isn't repeated in them.
        if (withResponses && r.response)
            included +=
                (included.empty() ? "" : ",") + responseResource(req, origin_.url(), *r.response, nullptr);
    }
    std::string body = "{\"data\":[" + data + "]";
    if (withResponses) body += ",\"included\":[" + included + "]";
    body += ",\"links\":{\"self\":" + jsonQuote(origin_.url() + "/v1/apps/" + app->id + "/customerReviews") +
            "},\"meta\":{\"paging\":{\"total\":" + std::to_string(reviews.size()) +
            ",\"limit\":" + std::to_string(limit) + "}}}";
    res.set_content(body, kJson);
}

void AppStoreService::respond(const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    // Answers 409 for any fault in the body; the detail names the first one found.
    const auto invalid = [&res](const std::string& detail) {
        res.status = 409;
        res.set_content(appleError(409, "ENTITY_ERROR", "The request entity is not valid", detail), kJson);
    };
    simdjson::dom::parser parser;
    simdjson::dom::object data;
    std::string_view type, body, reviewType, reviewId;
    // simdjson carries an error along the chain, so this one test covers malformed JSON, a missing
    // "data" and a "data" that isn't an object.
    if (parser.parse(req.body)["data"].get_object().get(data))
        return invalid("The request body is not a resource.");
    if (data["type"].get_string().get(type) || type != "customerReviewResponses")
        return invalid("The resource type must be 'customerReviewResponses'.");
    if (data["attributes"]["responseBody"].get_string().get(body) || body.empty())
        return invalid("You must provide a value for the attribute 'responseBody' with this request");
    // Counts characters, not bytes: in UTF-8 every byte after a character's first has the form
    // 10xxxxxx and is skipped. "Çok" takes four bytes and counts as three.
    std::size_t characters = 0;
    for (unsigned char c : body)
        characters += (c & 0xc0) != 0x80;
    // The message spells the number out, so it has to change together with kResponseLimit.
    if (characters > kResponseLimit)
        return invalid("The attribute 'responseBody' must be at most 5970 characters long.");
    // Not checked here: if a step of this path is missing, the error stays in the result and the
    // gets below report it.
    const auto review = data["relationships"]["review"]["data"];
    if (review["type"].get_string().get(reviewType) || reviewType != "customerReviews" ||
        review["id"].get_string().get(reviewId))
        return invalid("You must provide a value for the relationship 'review' with this request");

    const std::string id(reviewId);
    // The review must exist in the catalogue. Building the list needs no shared state, so it
    // happens before the lock.
    std::vector<CustomerReview> all = allReviews(apps_, sandbox::today());
    const auto found =
        std::find_if(all.begin(), all.end(), [&id](const CustomerReview& r) { return r.id == id; });
    if (found == all.end()) {
        res.status = 404;
        return res.set_content(
            appleError(404, "NOT_FOUND", "The specified resource does not exist",
                       "There is no resource of type 'customerReviews' with id '" + id + "'"),
            kJson);
    }
    IosResponse stored;
    {
        // Lookup and store share one lock. Otherwise two first responses to the same review could
        // each be given a new id.
        std::lock_guard lock(monitor_.mutex());
        // The stored entry replaces the catalogue's answer even when it is nullopt, so a response
        // sent after a deletion gets a new id and not the deleted one.
        if (auto it = responses_.find(id); it != responses_.end()) found->response = it->second;
        // A response that exists is overwritten and keeps its id, as Apple documents.
        stored = {found->response ? found->response->id : uuid(), std::string(body), nowSeconds(),
                  "PENDING_PUBLISH"};
        // The state remains PENDING_PUBLISH on later reads, as no handler turns it into PUBLISHED.
        responses_[id] = stored;
    }
    // Overwriting a response is answered with 201 as well, just like creating one.
    res.status = 201;
    res.set_content("{\"data\":" + responseResource(req, origin_.url(), stored, &id) +
                        ",\"links\":{\"self\":" + jsonQuote(origin_.url() + "/v1/customerReviewResponses") +
                        "}}",
                    kJson);
}

void AppStoreService::readResponse(const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    const std::string id = req.matches[1].str();
    std::vector<CustomerReview> all = allReviews(apps_, sandbox::today());
    const auto review =
        std::find_if(all.begin(), all.end(), [&id](const CustomerReview& r) { return r.id == id; });
    std::optional<IosResponse> response;
    if (review != all.end()) {
        std::lock_guard lock(monitor_.mutex());
        const auto it = responses_.find(id);
        // An entry wins even if it holds nullopt. Falling back to the catalogue in that case would
        // bring a deleted answer back.
        response = it != responses_.end() ? it->second : review->response;
    }
    // Reached for an unknown review and for a review without a response. Both are 404, and the
    // detail says which it was.
    if (!response) {
        res.status = 404;
        return res.set_content(
            appleError(
                404, "NOT_FOUND", "The specified resource does not exist",
                review == all.end()
                    ? "There is no resource of type 'customerReviews' with id '" + id + "'"
                    : "There is no resource of type 'customerReviewResponses' for the customer review '" +
                          id + "'"),
            kJson);
    }
    res.set_content("{\"data\":" + responseResource(req, origin_.url(), *response, &id) +
                        ",\"links\":{\"self\":" +
                        jsonQuote(origin_.url() + "/v1/customerReviews/" + id + "/response") + "}}",
                    kJson);
}

void AppStoreService::deleteResponse(const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    const std::string id = req.matches[1].str();
    // The route gives the response's id and not the review's, so all reviews are searched for the
    // one that carries it.
    std::vector<CustomerReview> all = allReviews(apps_, sandbox::today());
    {
        std::lock_guard lock(monitor_.mutex());
        // Applied before the search, so it sees the current ids: a response that is already
        // deleted isn't found, and deleting it a second time gives 404.
        applyResponses(all, responses_);
        const auto review = std::find_if(all.begin(), all.end(), [&id](const CustomerReview& r) {
            return r.response && r.response->id == id;
        });
        if (review != all.end()) {
            // The entry is kept as nullopt and not erased, because without an entry the
            // catalogue's own answer would show again.
            responses_[review->id] = std::nullopt;
            res.status = 204;
            return;
        }
    }
    res.status = 404;
    res.set_content(appleError(404, "NOT_FOUND", "The specified resource does not exist",
                               "There is no resource of type 'customerReviewResponses' with id '" + id + "'"),
                    kJson);
}

void AppStoreService::sendSalesReport(const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    const auto invalid = [&](const std::string& name) {
        res.status = 400;
        res.set_content(appleError(400, "PARAMETER_ERROR.INVALID", "A parameter has an invalid value",
                                   "'" + req.get_param_value(name) +
                                       "' is not a valid value for the parameter '" + name + "'."),
                        kJson);
    };
    // Each must be present with exactly this value; a missing parameter reads as empty and fails
    // too. They are checked in this order, and the error names the first that doesn't match.
    const std::vector<std::pair<std::string, std::string>> fixed = {{"filter[frequency]", "DAILY"},
                                                                    {"filter[reportType]", "SALES"},
                                                                    {"filter[reportSubType]", "SUMMARY"},
                                                                    {"filter[version]", "1_0"},
                                                                    {"filter[vendorNumber]", kVendor}};
    for (const auto& [name, value] : fixed)
        if (req.get_param_value(name) != value) return invalid(name);
    Day day;
    if (!parseIsoDay(req.get_param_value("filter[reportDate]"), day)) return invalid("filter[reportDate]");
    const Day today = sandbox::today();
    const auto none = [&res](const std::string& detail) {
        res.status = 404;
        res.set_content(appleError(404, "NOT_FOUND", "The specified resource does not exist", detail), kJson);
    };
    // A day has to be over before its report exists, so yesterday is the latest that can be had.
    if (day >= today)
        return none(
            "The request expected results but none were found - Report is not available yet. Daily reports "
            "for the Americas are available by 5 am Pacific Time; Japan, Australia, and New Zealand by 5 am "
            "Japan Standard Time; and 5 am Central European Time for all other territories.");
    // The day exactly 365 days ago still has a report; anything older is answered like a day
    // without sales.
    const std::string report = day < today - std::chrono::days(365) ? std::string() : salesReport(apps_, day);
    if (report.empty()) return none("There were no sales for the date specified.");
    res.set_header("Content-Disposition",
                   "attachment; filename=S_D_" + std::string(kVendor) + "_" + compactDay(day) + ".txt.gz");
    // The gzip data is the file itself and no Content-Encoding is set, so the client has to unpack
    // it.
    res.set_content(gzip(report), "application/a-gzip");
}

} // namespace sandbox
