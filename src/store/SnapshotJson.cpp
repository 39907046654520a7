#include "store/SnapshotJson.h"

#include "core/JsonRead.h"
#include "core/JsonWriter.h"
#include "store/PackedColumn.h"
#include "store/SeriesColumns.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <future>
#include <span>

using namespace JsonRead;

namespace {

// ---- writing ----

void writeDate(JsonWriter& w, QDate d) {
    w.plainString([d](std::string& out) { appendDayKey(out, d); });
}

void writeDateTime(JsonWriter& w, const DateTime& t) {
    w.plainString([&t](std::string& out) { t.appendIso(out); });
}

void writeDateTime(JsonWriter& w, const std::optional<DateTime>& t) {
    if (!t) return w.null();
    writeDateTime(w, *t);
}

// {"s": source, "a": app, "k": kind, "c": status, "d": detail}; an older file's entry keeps its label as "l".
void writeFailure(JsonWriter& w, const SourceFailure& f) {
    w.beginObject();
    if (f.source == Source::stored) {
        w.key("l");
        w.string(f.label);
    } else {
        w.key("s");
        w.string(sourceName(f.source));
    }
    if (!f.app.empty()) {
        w.key("a");
        w.string(f.app);
    }
    w.key("k");
    w.string(failureKindName(f.failure.kind));
    if (f.failure.status != 0) {
        w.key("c");
        w.integer(f.failure.status);
    }
    w.key("d");
    w.string(f.failure.detail);
    w.endObject();
}

// Each review's time in whole seconds (the first since 1970, then each as the difference to the one before),
// packed, and one letter of stars and reply: '0'..'5' unanswered, 'a'..'f' answered. Whole seconds answer
// "from this moment on" exactly, as periods start on a whole second.
void writeMarks(JsonWriter& w, const SharedList<Review>& reviews) {
    w.beginObject();
    w.key("t");
    std::string letters;
    letters.reserve(reviews.size());
    w.plainString([&](std::string& out) {
        std::int64_t before = 0;
        for (const auto& r : reviews) {
            const std::int64_t second = r.time().seconds();
            PackedColumn::appendInteger(out, before - second);
            before = second;
            const int stars = std::clamp(r.stars(), 0, 5);
            letters += static_cast<char>((r.reply() ? 'a' : '0') + stars);
        }
    });
    w.key("s");
    w.string(letters);
    w.endObject();
}

void writeReviews(JsonWriter& w, const SharedList<Review>& reviews) {
    w.beginArray();
    for (const auto& r : reviews) {
        w.beginObject();
        w.key("id");
        w.string(r.id());
        w.key("a");
        w.string(r.author());
        w.key("s");
        w.integer(r.stars());
        w.key("t");
        w.string(r.text());
        w.key("tm");
        writeDateTime(w, r.time());
        w.key("l");
        w.optString(r.language());
        w.key("v");
        w.optString(r.appVersion());
        w.key("d");
        w.optString(r.device());
        w.key("r");
        w.optString(r.reply());
        w.key("rt");
        writeDateTime(w, r.replyTime());
        w.endObject();
    }
    w.endArray();
}

void writeInstalls(JsonWriter& w, const SharedList<InstallDay>& days) {
    w.beginArray();
    for (const auto& d : days) {
        w.beginObject();
        w.key("d");
        writeDate(w, d.day);
        w.key("i");
        w.integer(d.installs);
        w.key("u");
        w.integer(d.uninstalls);
        w.key("a");
        w.integer(d.active);
        w.endObject();
    }
    w.endArray();
}

void writeVitals(JsonWriter& w, const SharedList<VitalsDay>& days) {
    w.beginArray();
    for (const auto& v : days) {
        w.beginObject();
        w.key("d");
        writeDate(w, v.day);
        w.key("c");
        w.optNumber(v.crashRate);
        w.key("uc");
        w.optNumber(v.userPerceivedCrashRate);
        w.key("a");
        w.optNumber(v.anrRate);
        w.key("ua");
        w.optNumber(v.userPerceivedAnrRate);
        w.key("u");
        w.optInteger(v.users);
        w.endObject();
    }
    w.endArray();
}

void writeRevenue(JsonWriter& w, const SharedList<RevenueDay>& days) {
    w.beginArray();
    for (const auto& r : days) {
        w.beginObject();
        w.key("d");
        writeDate(w, r.day);
        w.key("a");
        w.string(r.adMobAppId);
        w.key("e");
        w.number(r.earnings);
        w.key("i");
        w.integer(r.impressions);
        w.key("r");
        w.integer(r.requests);
        w.key("m");
        w.integer(r.matchedRequests);
        w.endObject();
    }
    w.endArray();
}

enum class Form { whole, preview };

// The AdMob days of a preview's block: about 140 kB of text.
constexpr size_t kRevenueBlock = 4096;

void writeApp(JsonWriter& w, const AppData& a, Form form) {
    w.beginObject();
    w.key("app");
    w.beginObject();
    w.key("p");
    w.string(a.app.packageName);
    w.key("t");
    w.string(a.app.title);
    if (a.app.platform == StorePlatform::ios) {
        w.key("pl");
        w.string("ios");
    }
    if (a.app.bundleId) {
        w.key("b");
        w.string(*a.app.bundleId);
    }
    w.endObject();
    w.key("st");
    w.string(appStatusName(a.status));
    w.key("rel");
    w.beginArray();
    for (const auto& r : a.releases) {
        w.beginObject();
        w.key("t");
        w.string(r.track);
        w.key("s");
        w.string(r.status);
        w.key("n");
        w.optString(r.name);
        w.key("v");
        w.beginArray();
        for (const auto& v : r.versionCodes)
            w.string(v);
        w.endArray();
        w.endObject();
    }
    w.endArray();
    w.key("ico");
    w.optString(a.iconUrl);
    w.key("fea");
    w.optString(a.featureUrl);
    w.key("cc");
    writeDateTime(w, a.consoleCheckedAt);
    w.key("inst");
    if (form == Form::preview)
        SeriesColumns::write(w, a.installs);
    else
        writeInstalls(w, a.installs);
    // An app's page alone shows the countries and the errors: the first frame need not wait for them.
    if (form == Form::whole) {
        w.key("ctry");
        w.beginArray();
        for (const auto& c : a.countries) {
            w.beginObject();
            w.key("c");
            w.string(c.country);
            w.key("i");
            w.integer(c.installs);
            w.key("a");
            w.integer(c.active);
            w.endObject();
        }
        w.endArray();
    }
    w.key("vit");
    if (form == Form::preview)
        SeriesColumns::write(w, a.vitals);
    else
        writeVitals(w, a.vitals);
    if (form == Form::whole) {
        w.key("iss");
        w.beginArray();
        for (const auto& i : a.issues) {
            w.beginObject();
            w.key("id");
            w.string(i.id);
            w.key("t");
            w.string(i.type);
            w.key("c");
            w.string(i.cause);
            w.key("l");
            w.string(i.location);
            w.key("r");
            w.integer(i.reports);
            w.key("u");
            w.integer(i.users);
            w.key("s");
            writeDateTime(w, i.lastSeen);
            w.endObject();
        }
        w.endArray();
    }
    if (form == Form::preview) {
        w.key("rm");
        writeMarks(w, a.reviews);
    } else {
        w.key("rev");
        writeReviews(w, a.reviews);
    }
    w.endObject();
}

// ---- reading ----

// Collects which required keys were seen; a record is complete when all bits of `need` are set.
struct Seen {
    unsigned bits = 0;
    void set(unsigned b) { bits |= b; }
    // Each reader gives its required keys the bits 1, 2, 4 and so on, and `need` is their sum. A
    // review without its "id" has bits 30, and 30 & 31 is not 31, so it is refused.
    void require(unsigned need) const {
        if ((bits & need) != need) invalid();
    }
};

// A single day that does not parse refuses the whole snapshot, since the exception travels up to
// the public reader.
QDate day(Element v) {
    const auto d = parseDay(textView(v));
    if (!d) invalid();
    return *d;
}

DateTime dateTime(Element v) {
    const auto t = DateTime::parse(textView(v));
    if (!t) invalid();
    return *t;
}

std::optional<DateTime> optDateTime(Element v) {
    if (isNull(v)) return std::nullopt;
    return dateTime(v);
}

PlayApp readPlayApp(Object o) {
    PlayApp p;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "p")
            p.packageName = text(v), seen.set(1);
        else if (k == "t")
            p.title = text(v), seen.set(2);
        else if (k == "pl") {
            std::string_view s;
            // A value that is not a string, or any string but "ios", gives android rather than
            // refusing the file.
            p.platform = !v.get_string().get(s) && s == "ios" ? StorePlatform::ios : StorePlatform::android;
        } else if (k == "b")
            p.bundleId = optText(v);
    }
    seen.require(3);
    return p;
}

TrackRelease readRelease(Object o) {
    TrackRelease r;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "t")
            r.track = text(v), seen.set(1);
        else if (k == "s")
            r.status = text(v), seen.set(2);
        else if (k == "n")
            r.name = optText(v);
        else if (k == "v" && !isNull(v)) {
            simdjson::dom::array a;
            if (v.get_array().get(a)) invalid();
            for (Element e : a)
                r.versionCodes.push_back(anyText(e));
        }
    }
    seen.require(3);
    return r;
}

Review readReview(Object o) {
    // Views into the parsed text, copied once into the review's block.
    std::string_view id, author, text;
    std::optional<std::string_view> language, appVersion, device, reply;
    DateTime time;
    std::optional<DateTime> replyTime;
    int stars = 0;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "id")
            id = textView(v), seen.set(1);
        else if (k == "a")
            author = textView(v), seen.set(2);
        else if (k == "t")
            text = textView(v), seen.set(4);
        else if (k == "tm")
            time = dateTime(v), seen.set(8);
        else if (k == "s")
            stars = static_cast<int>(integer(v)), seen.set(16);
        else if (k == "l")
            language = optTextView(v);
        else if (k == "v")
            appVersion = optTextView(v);
        else if (k == "d")
            device = optTextView(v);
        else if (k == "r")
            reply = optTextView(v);
        else if (k == "rt")
            replyTime = optDateTime(v);
    }
    seen.require(31);
    return Review(id, author, stars, text, time, language, appVersion, device, reply, replyTime);
}

SharedList<ReviewMark> readMarks(Object o) {
    std::string_view times;
    std::string_view letters;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "t")
            times = textView(v), seen.set(1);
        else if (k == "s")
            letters = textView(v), seen.set(2);
    }
    seen.require(3);
    std::vector<ReviewMark> marks;
    marks.reserve(letters.size());
    std::uint64_t at = 0; // wraps instead of overflowing on a damaged file
    PackedColumn::Reader steps(times);
    for (const char c : letters) {
        at -= static_cast<std::uint64_t>(steps.integer());
        const bool replied = c >= 'a';
        const int stars = c - (replied ? 'a' : '0');
        if (stars < 0 || stars > 5) invalid();
        marks.push_back(
            {DateTime::fromUtcMicros(static_cast<std::int64_t>(at * 1'000'000u)), stars, replied});
    }
    if (!steps.atEnd()) invalid();
    return marks;
}

ErrorIssue readIssue(Object o) {
    ErrorIssue i;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "id")
            i.id = text(v), seen.set(1);
        else if (k == "t")
            i.type = text(v), seen.set(2);
        else if (k == "c")
            i.cause = text(v), seen.set(4);
        else if (k == "l")
            i.location = text(v), seen.set(8);
        else if (k == "r")
            i.reports = integer(v), seen.set(16);
        else if (k == "u")
            i.users = integer(v), seen.set(32);
        else if (k == "s")
            i.lastSeen = optDateTime(v);
    }
    seen.require(63);
    return i;
}

VitalsDay readVitals(Object o) {
    VitalsDay d;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "d")
            d.day = day(v), seen.set(1);
        else if (k == "c")
            d.crashRate = optNumber(v);
        else if (k == "uc")
            d.userPerceivedCrashRate = optNumber(v);
        else if (k == "a")
            d.anrRate = optNumber(v);
        else if (k == "ua")
            d.userPerceivedAnrRate = optNumber(v);
        else if (k == "u")
            d.users = optInteger(v);
    }
    // Only the day is required, so a day with gaps in its rates or user count is still kept. An
    // install day, by contrast, needs all its counts.
    seen.require(1);
    return d;
}

InstallDay readInstallDay(Object o) {
    InstallDay d;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "d")
            d.day = day(v), seen.set(1);
        else if (k == "i")
            d.installs = integer(v), seen.set(2);
        else if (k == "u")
            d.uninstalls = integer(v), seen.set(4);
        else if (k == "a")
            d.active = integer(v), seen.set(8);
    }
    seen.require(15);
    return d;
}

CountryInstalls readCountry(Object o) {
    CountryInstalls c;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "c")
            c.country = text(v), seen.set(1);
        else if (k == "i")
            c.installs = integer(v), seen.set(2);
        else if (k == "a")
            c.active = integer(v), seen.set(4);
    }
    seen.require(7);
    return c;
}

RevenueDay readRevenue(Object o) {
    RevenueDay r;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "d")
            r.day = day(v), seen.set(1);
        else if (k == "a")
            r.adMobAppId = text(v), seen.set(2);
        else if (k == "e")
            r.earnings = number(v), seen.set(4);
        else if (k == "i")
            r.impressions = integer(v), seen.set(8);
        else if (k == "r")
            r.requests = integer(v), seen.set(16);
        else if (k == "m")
            r.matchedRequests = integer(v), seen.set(32);
    }
    seen.require(63);
    return r;
}

SourceFailure readFailure(Object o) {
    SourceFailure f;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "s") {
            const std::string_view name = textView(v);
            // A source of a later version is shown under its name.
            if (const auto source = sourceNamed(name))
                f.source = *source;
            else
                f.label = std::string(name);
        } else if (k == "l")
            f.label = text(v);
        else if (k == "a")
            f.app = text(v);
        else if (k == "k")
            f.failure.kind = failureKindNamed(textView(v)), seen.set(1);
        else if (k == "c")
            f.failure.status = static_cast<int>(integer(v));
        else if (k == "d")
            f.failure.detail = text(v);
    }
    seen.require(1);
    return f;
}

AdMobApp readAdMobApp(Object o) {
    AdMobApp a;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "id")
            a.id = text(v), seen.set(1);
        else if (k == "n")
            a.name = text(v), seen.set(2);
        else if (k == "p")
            a.packageName = optText(v);
    }
    seen.require(3);
    return a;
}

IosSale readIosSale(Object o) {
    IosSale s;
    Seen seen;
    for (auto [k, v] : o) {
        if (k == "a")
            s.appleId = text(v), seen.set(1);
        else if (k == "c")
            s.country = isNull(v) ? std::string() : text(v);
        else if (k == "u")
            s.units = isNull(v) ? 0 : integer(v);
    }
    // Only the Apple ID must be present; a null country becomes an empty string and null units
    // become 0.
    seen.require(1);
    return s;
}

// One member of an app, alike for a whole document and one read piece by piece.
void readAppMember(AppData& a, Seen& seen, std::string_view k, Element v, Form form) {
    if (k == "app")
        a.app = readPlayApp(object(v)), seen.set(1);
    else if (k == "st") {
        std::string_view name;
        a.status = v.get_string().get(name) ? AppStatus::unknown
                                            : appStatusFromName(name).value_or(AppStatus::unknown);
    } else if (k == "rel")
        a.releases = list(v, readRelease);
    else if (k == "ico")
        a.iconUrl = optText(v);
    else if (k == "fea")
        a.featureUrl = optText(v);
    else if (k == "cc") {
        // A console time that does not parse only loses the time, not the file.
        a.consoleCheckedAt = isNull(v) ? std::nullopt : DateTime::parse(textView(v));
    } else if (k == "inst")
        a.installs = v.is_object() ? SeriesColumns::readInstalls(object(v)) : list(v, readInstallDay);
    else if (k == "ctry")
        a.countries = list(v, readCountry);
    else if (k == "vit")
        a.vitals = v.is_object() ? SeriesColumns::readVitals(object(v)) : list(v, readVitals);
    else if (k == "iss")
        a.issues = list(v, readIssue);
    else if (k == "rev")
        a.reviews = list(v, readReview);
    else if (k == "rm" && form == Form::preview)
        a.reviewMarks = readMarks(object(v));
}

AppData readAppData(Object o, Form form) {
    AppData a;
    Seen seen;
    for (auto [k, v] : o)
        readAppMember(a, seen, k, v, form);
    seen.require(1);
    return a;
}

// A preview's block of AdMob days in columns, after the blocks before it.
void appendRevenueBlock(std::vector<RevenueDay>& rows, Object block) {
    std::vector<RevenueDay> read = SeriesColumns::readRevenue(block);
    rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
}

// One top-level member parsed whole: those the walk does not take apart, and the ones it does when their
// value is not the list or object it takes apart (a damaged file, which `list` refuses).
void readTopMember(Snapshot& s, Seen& seen, std::string_view k, Element v) {
    if (k == "at")
        s.at = dateTime(v), seen.set(1);
    else if (k == "adm")
        s.admobApps = list(v, readAdMobApp);
    else if (k == "rev")
        s.revenue = list(v, readRevenue);
    else if (k == "revp")
        invalid(); // a preview's AdMob days are a list of blocks, read piece by piece
    else if (k == "cur")
        s.currency = isNull(v) ? "USD" : text(v);
    else if (k == "fail") {
        for (SourceFailure& f : list(v, readFailure))
            s.errors.push_back(std::move(f));
    } else if (k == "err") {
        // Written before failures were data: the label and the message, already worded, shown as they are.
        if (isNull(v)) return;
        for (auto [ek, ev] : object(v))
            s.errors.push_back({Source::stored, {}, {FailureKind::other, 0, text(ev)}, std::string(ek)});
    } else if (k == "ios") {
        s.iosSales.clear();
        if (isNull(v)) return;
        for (auto [ik, iv] : object(v))
            s.iosSales.emplace_back(std::string(ik), list(iv, readIosSale));
    }
}

// ---- reading piece by piece ----

// Walks a snapshot text and hands each top-level member, each member of an app and runs of its reviews to
// the parser on their own. The walk only finds where values end; the parser checks each piece whole.
class Pieces {
public:
    explicit Pieces(std::string_view t, size_t at = 0) : t_(t), at_(at) {}

    bool atEnd() {
        space();
        return at_ == t_.size();
    }
    void expect(char c) {
        space();
        if (at_ >= t_.size() || t_[at_] != c) invalid();
        ++at_;
    }
    // Takes `c` when it comes next.
    bool take(char c) {
        space();
        if (at_ < t_.size() && t_[at_] == c) return ++at_, true;
        return false;
    }
    // Steps to the next item of a list or object closed by `end`, past the comma before every item but
    // the first; false at its end.
    bool next(char end, bool& first) {
        if (take(end)) return false;
        if (!first) expect(',');
        first = false;
        return true;
    }
    // The next value, whole, as text.
    std::string_view value() {
        space();
        const size_t from = at_;
        if (from >= t_.size()) invalid();
        if (t_[from] == '"') {
            string();
        } else if (t_[from] == '{' || t_[from] == '[') {
            int depth = 0;
            do {
                while (at_ < t_.size() && kClass[static_cast<unsigned char>(t_[at_])] == plain)
                    ++at_;
                if (at_ >= t_.size()) invalid();
                const Class c = kClass[static_cast<unsigned char>(t_[at_])];
                if (c == quote) {
                    string();
                    continue;
                }
                depth += c == open ? 1 : c == close ? -1 : 0;
                ++at_;
            } while (depth > 0);
        } else {
            while (at_ < t_.size() && kClass[static_cast<unsigned char>(t_[at_])] <= quote)
                ++at_;
        }
        return t_.substr(from, at_ - from);
    }
    size_t position() const { return at_; }
    void jump(size_t to) { at_ = to; }
    std::string_view text() const { return t_; }

private:
    // What a byte means to the walk; a scalar runs up to a closing bracket, a blank or a comma.
    enum Class : unsigned char { plain, open, quote, close, blank, comma };
    // Bytes not named here keep the zero value, which has to be `plain`. Lookups cast to unsigned
    // char first, as a plain char may be negative and would index outside the table.
    static constexpr std::array<Class, 256> kClass = [] {
        std::array<Class, 256> c{};
        c['{'] = c['['] = open;
        c['}'] = c[']'] = close;
        c['"'] = quote;
        c[' '] = c['\t'] = c['\r'] = c['\n'] = blank;
        c[','] = comma;
        return c;
    }();

    void space() {
        while (at_ < t_.size() && kClass[static_cast<unsigned char>(t_[at_])] == blank)
            ++at_;
    }
    // Past a string from its opening quote: to the first quote not escaped by an odd run of backslashes.
    void string() {
        // Counts the backslashes just before each quote found. In `"a\"b"` the inner quote has
        // one, an odd number, so the search goes on; in `"a\\"` the last has two, an escaped
        // backslash, so the string ends there. The backward count stops at the opening quote at
        // the latest, so it cannot leave the text.
        for (size_t from = at_ + 1;;) {
            const void* found = std::memchr(t_.data() + from, '"', t_.size() - from);
            if (!found) invalid();
            const size_t q = static_cast<size_t>(static_cast<const char*>(found) - t_.data());
            size_t slashes = 0;
            while (t_[q - 1 - slashes] == '\\')
                ++slashes;
            if (slashes % 2 == 0) return void(at_ = q + 1);
            from = q + 1;
        }
    }

    std::string_view t_;
    size_t at_ = 0;
};

// simdjson wants readable padding after its input, and a piece usually ends in the middle of the
// text, so `true` lets it copy the piece into a padded buffer. The returned element lives in the
// parser and is invalid once the parser is used again.
Element parsePiece(simdjson::dom::parser& parser, std::string_view piece) {
    Element e;
    if (parser.parse(piece.data(), piece.size(), true).get(e)) invalid();
    return e;
}

// An object member's name, up to its colon.
std::string memberKey(Pieces& pieces, simdjson::dom::parser& parser) {
    // The parser resolves escapes in the key. The result is an owned string because parsing the
    // member's value reuses the same parser.
    std::string key = text(parsePiece(parser, pieces.value()));
    pieces.expect(':');
    return key;
}

// Long lists (an app's reviews, the AdMob days) are parsed in runs of about this many bytes: a list is never
// parsed whole, which would make the parser's memory the peak of the load.
constexpr size_t kRun = 256 * 1024;

// The items of a list whose opening bracket was taken, read with `read`. Counted first, so that the list is
// made once at its size: growing it would move every item read so far, and leave the lists it outgrew in
// the heap.
template <class Read>
auto readRuns(Pieces& pieces, simdjson::dom::parser& parser, Read read)
    -> std::vector<decltype(read(std::declval<Object>()))> {
    std::vector<decltype(read(std::declval<Object>()))> items;
    Pieces ahead = pieces;
    size_t count = 0;
    for (bool first = true; ahead.next(']', first); ++count)
        ahead.value();
    items.reserve(count);
    std::string run = "[";
    const auto readRun = [&] {
        if (run.size() == 1) return;
        run += ']';
        simdjson::dom::array parsed;
        if (parsePiece(parser, run).get_array().get(parsed)) invalid();
        for (Element e : parsed)
            items.push_back(read(object(e)));
        run = "[";
    };
    for (bool first = true; pieces.next(']', first);) {
        if (run.size() > 1) run += ',';
        run += pieces.value();
        if (run.size() >= kRun) readRun();
    }
    readRun();
    return items;
}

AppData readAppPieces(Pieces& pieces, simdjson::dom::parser& parser, Form form) {
    AppData a;
    Seen seen;
    pieces.expect('{');
    for (bool first = true; pieces.next('}', first);) {
        const std::string key = memberKey(pieces, parser);
        if (key == "rev" && pieces.take('['))
            a.reviews = readRuns(pieces, parser, readReview);
        else
            readAppMember(a, seen, key, parsePiece(parser, pieces.value()), form);
    }
    seen.require(1);
    return a;
}

FileStamp readStamp(Element v) {
    FileStamp of;
    Seen seen;
    for (auto [k, value] : object(v)) {
        if (k == "size")
            of.size = integer(value), seen.set(1);
        else if (k == "mtime")
            of.modifiedMs = integer(value), seen.set(2);
    }
    seen.require(3);
    return of;
}

// The apps of a list whose opening bracket was taken, up to its closing one, or to `until` where the
// walk stands there.
std::vector<AppData> readApps(Pieces& pieces, simdjson::dom::parser& parser, Form form,
                              const SnapshotJson::Release& release, std::optional<size_t> until = {}) {
    std::vector<AppData> apps;
    for (bool first = true; pieces.position() != until && pieces.next(']', first);) {
        apps.push_back(readAppPieces(pieces, parser, form));
        if (release) release(pieces.position());
    }
    return apps;
}

// One member of the snapshot's object, its key taken.
void readMember(Pieces& pieces, simdjson::dom::parser& parser, Snapshot& s, Seen& seen,
                const std::string& key, const SnapshotJson::Release& release, Form form, FileStamp* of) {
    if (key == "apps" && pieces.take('[')) {
        s.apps = readApps(pieces, parser, form, release);
    } else if (key == "rev" && pieces.take('[')) {
        s.revenue = readRuns(pieces, parser, readRevenue);
    } else if (key == "revp" && pieces.take('[')) {
        std::vector<RevenueDay> rows;
        for (bool first = true; pieces.next(']', first);)
            appendRevenueBlock(rows, object(parsePiece(parser, pieces.value())));
        s.revenue = std::move(rows);
    } else if (key == "ios" && pieces.take('{')) {
        // Day by day, so that it is never parsed whole either.
        s.iosSales.clear();
        for (bool firstDay = true; pieces.next('}', firstDay);) {
            std::string day = memberKey(pieces, parser);
            s.iosSales.emplace_back(std::move(day), list(parsePiece(parser, pieces.value()), readIosSale));
        }
    } else {
        const Element v = parsePiece(parser, pieces.value());
        if (key == "apps")
            s.apps = list(v, [form](Object app) { return readAppData(app, form); });
        else if (key == "of" && of)
            *of = readStamp(v), seen.set(2);
        else
            readTopMember(s, seen, key, v);
    }
}

// The members from where `pieces` stands to the end of the object; `first` when none was taken yet.
void readMembers(Pieces& pieces, simdjson::dom::parser& parser, Snapshot& s, Seen& seen, bool first,
                 const SnapshotJson::Release& release, Form form, FileStamp* of) {
    while (pieces.next('}', first)) {
        const std::string key = memberKey(pieces, parser);
        readMember(pieces, parser, s, seen, key, release, form, of);
    }
    if (!pieces.atEnd()) invalid();
}

// The rest of a preview from the apps' list on, whose opening bracket was taken. The preview's parts begin
// past the commas that `splits` point at (from the opening bracket), each a run of apps of about the same
// size, and the members after the apps past the list's closing bracket at `tail`; up to `threads` threads
// read a run of parts each, side by side, into `s`. Every split must fall between two apps and the tail at
// the list's end, however many threads read: the preview reads the same on every machine.
void readParts(Pieces& pieces, Snapshot& s, Seen& seen, size_t opening,
               const std::vector<std::int64_t>& splits, std::int64_t tail, unsigned threads, FileStamp* of) {
    const std::string_view all = pieces.text();
    std::vector<size_t> commas;
    for (const std::int64_t split : splits) {
        const size_t at = opening + static_cast<size_t>(split);
        if (split <= 0 || at >= all.size() || all[at] != ',' || (!commas.empty() && at <= commas.back()))
            invalid();
        commas.push_back(at);
    }
    const size_t listEnd = opening + static_cast<size_t>(tail);
    if (tail <= 0 || listEnd >= all.size() || all[listEnd] != ']' ||
        (!commas.empty() && listEnd <= commas.back()))
        invalid();
    // The members after the apps read slower by the byte than apps: where there are three threads or more,
    // they have one of their own.
    const bool membersApart = threads >= 3;
    // Where each thread's run ends: at the comma nearest to an equal share of what the threads for apps read.
    const size_t appThreads = std::max<size_t>(1, membersApart ? threads - 1 : threads);
    const size_t span = (membersApart ? listEnd : all.size()) - opening;
    std::vector<size_t> ends;
    for (size_t r = 1; r < appThreads; ++r) {
        const size_t share = opening + r * span / appThreads;
        auto comma = std::lower_bound(commas.begin(), commas.end(), share);
        if (comma != commas.begin() && (comma == commas.end() || share - comma[-1] < *comma - share)) --comma;
        if (comma != commas.end() && (ends.empty() || *comma > ends.back())) ends.push_back(*comma);
    }
    const size_t runs = ends.size() + 1;

    // Run r's apps, from past the comma its run begins after (the list's bracket for the first), as from the
    // list's opening bracket; the last run also reads the members after the apps, unless they have a thread.
    std::vector<std::vector<AppData>> read(runs);
    Seen restSeen;
    const auto readRun = [&](size_t r, Pieces& run) {
        simdjson::dom::parser parser;
        const size_t from = run.position();
        // Where each app ends: every split inside the run must be one of them.
        std::vector<size_t> appEnds;
        const SnapshotJson::Release note = [&appEnds](size_t at) { appEnds.push_back(at); };
        const bool last = r + 1 == runs;
        read[r] = readApps(run, parser, Form::preview, note, last ? std::nullopt : std::optional(ends[r]));
        const size_t to = last ? run.position() : ends[r];
        if (!last && run.position() != to) invalid();
        for (auto c = std::upper_bound(commas.begin(), commas.end(), from); c != commas.end() && *c < to; ++c)
            if (!std::binary_search(appEnds.begin(), appEnds.end(), *c)) invalid();
        if (last && run.position() != listEnd + 1) invalid();
        if (last && !membersApart) readMembers(run, parser, s, restSeen, false, {}, Form::preview, of);
    };
    {
        // Should a thread fail, leaving the block waits for the others before what they write to is gone.
        std::vector<std::future<void>> others;
        for (size_t r = 1; r < runs; ++r)
            others.push_back(std::async(std::launch::async, [&, r] {
                Pieces run(all, ends[r - 1] + 1);
                readRun(r, run);
            }));
        if (membersApart)
            others.push_back(std::async(std::launch::async, [&] {
                Pieces after(all, listEnd + 1);
                simdjson::dom::parser parser;
                readMembers(after, parser, s, restSeen, false, {}, Form::preview, of);
            }));
        readRun(0, pieces);
        for (std::future<void>& other : others)
            other.get();
    }
    std::vector<AppData> apps = std::move(read[0]);
    for (size_t r = 1; r < runs; ++r)
        apps.insert(apps.end(), std::make_move_iterator(read[r].begin()),
                    std::make_move_iterator(read[r].end()));
    s.apps = std::move(apps);
    seen.set(restSeen.bits);
    pieces.jump(all.size());
}

// A snapshot, or in the preview form a partial one and the stamp `of` of the file it was made from.
Snapshot readPieces(std::string_view all, const SnapshotJson::Release& release, Form form,
                    FileStamp* of = nullptr, unsigned threads = 1) {
    Pieces pieces(all);
    simdjson::dom::parser parser;
    Snapshot s;
    s.partial = form == Form::preview;
    Seen seen;
    // Where a preview's parts begin, from its list's opening bracket.
    std::optional<std::vector<std::int64_t>> splits;
    std::optional<std::int64_t> tail;
    pieces.expect('{');
    for (bool first = true; pieces.next('}', first);) {
        const std::string key = memberKey(pieces, parser);
        if (key == "parts" && form == Form::preview) {
            simdjson::dom::array numbers;
            if (parsePiece(parser, pieces.value()).get_array().get(numbers)) invalid();
            splits.emplace();
            for (const Element n : numbers)
                splits->push_back(integer(n));
        } else if (key == "tail" && form == Form::preview) {
            tail = integer(parsePiece(parser, pieces.value()));
        } else if (key == "apps" && splits && tail && pieces.take('[')) {
            readParts(pieces, s, seen, pieces.position() - 1, *splits, *tail, threads, of);
            break;
        } else {
            readMember(pieces, parser, s, seen, key, release, form, of);
        }
    }
    if (!pieces.atEnd()) invalid();
    seen.require(of ? 3 : 1);
    return s;
}

void writeSnapshot(JsonWriter& w, const Snapshot& s, Form form, const FileStamp* of);

void writeInPieces(const JsonWriter::Sink& sink, const std::function<void(JsonWriter&)>& write) {
    // Pieces of a megabyte: the whole text is never held at once, and the file sees large writes.
    std::string buffer;
    buffer.reserve(1 << 20);
    JsonWriter w(buffer, sink, 1 << 20);
    write(w);
    w.finish();
}

} // namespace

std::string SnapshotJson::write(const Snapshot& s) {
    std::string out;
    JsonWriter w(out);
    writeSnapshot(w, s, Form::whole, nullptr);
    return out;
}

void SnapshotJson::write(const Snapshot& s, const JsonWriter::Sink& sink) {
    writeInPieces(sink, [&s](JsonWriter& w) { writeSnapshot(w, s, Form::whole, nullptr); });
}

void SnapshotJson::writePreview(const Snapshot& s, const FileStamp& of, const JsonWriter::Sink& sink) {
    writeInPieces(sink, [&s, &of](JsonWriter& w) { writeSnapshot(w, s, Form::preview, &of); });
}

namespace {
// The members after the apps.
void writeTail(JsonWriter& w, const Snapshot& s, Form form) {
    w.key("adm");
    w.beginArray();
    for (const auto& a : s.admobApps) {
        w.beginObject();
        w.key("id");
        w.string(a.id);
        w.key("n");
        w.string(a.name);
        w.key("p");
        w.optString(a.packageName);
        w.endObject();
    }
    w.endArray();
    if (form == Form::preview) {
        // Columns in blocks, each parsed apart: parsing a studio's days at once took 10 ms, most of it for
        // the parser's fresh memory.
        w.key("revp");
        w.beginArray();
        const std::span<const RevenueDay> rows = s.revenue.items();
        for (size_t at = 0; at < rows.size(); at += kRevenueBlock)
            SeriesColumns::write(w, rows.subspan(at, std::min(kRevenueBlock, rows.size() - at)));
        w.endArray();
    } else {
        w.key("rev");
        writeRevenue(w, s.revenue);
    }
    w.key("cur");
    w.string(s.currency);
    w.key("fail");
    w.beginArray();
    for (const SourceFailure& f : s.errors)
        writeFailure(w, f);
    w.endArray();
    // The App Store's sales by country only feed the next refresh, which waits for the whole snapshot.
    if (form == Form::preview) return;
    w.key("ios");
    w.beginObject();
    for (const auto& [key, sales] : s.iosSales) {
        w.key(key);
        w.beginArray();
        for (const auto& sale : sales) {
            w.beginObject();
            w.key("a");
            w.string(sale.appleId);
            w.key("c");
            w.string(sale.country);
            w.key("u");
            w.integer(sale.units);
            w.endObject();
        }
        w.endArray();
    }
    w.endObject();
}

// The preview's apps and the members after them, written apart first so that the preview can say where its
// parts begin, runs of apps of about the same size, and where the members after the apps begin: threads read
// them side by side before the first frame.
void writePreviewParts(JsonWriter& w, const Snapshot& s) {
    std::string tailObject;
    JsonWriter tailWriter(tailObject);
    tailWriter.beginObject();
    writeTail(tailWriter, s, Form::preview);
    tailWriter.endObject();
    // Its members without the braces.
    const std::string_view tail = std::string_view(tailObject).substr(1, tailObject.size() - 2);

    std::string apps;
    JsonWriter part(apps);
    part.beginArray();
    std::vector<size_t> ends; // where each app's text ends
    for (const AppData& a : s.apps) {
        writeApp(part, a, Form::preview);
        ends.push_back(apps.size());
    }
    part.endArray();
    // The comma before the first app of each part after the first; fewer parts where there are few apps.
    std::vector<size_t> splits;
    const size_t total = apps.size();
    for (size_t p = 1, i = 1; p < SnapshotJson::kPreviewParts && i < ends.size(); ++p) {
        while (i + 1 < ends.size() && ends[i - 1] < total * p / SnapshotJson::kPreviewParts)
            ++i;
        splits.push_back(ends[i - 1]);
        ++i;
    }
    if (!splits.empty()) {
        w.key("parts");
        w.beginArray();
        for (const size_t split : splits)
            w.integer(static_cast<std::int64_t>(split));
        w.endArray();
        w.key("tail");
        w.integer(static_cast<std::int64_t>(apps.size() - 1));
    }
    w.key("apps");
    w.raw(apps);
    w.raw(tail);
}

void writeSnapshot(JsonWriter& w, const Snapshot& s, Form form, const FileStamp* of) {
    w.beginObject();
    if (of) {
        w.key("of");
        w.beginObject();
        w.key("size");
        w.integer(of->size);
        w.key("mtime");
        w.integer(of->modifiedMs);
        w.endObject();
    }
    w.key("at");
    writeDateTime(w, s.at);
    if (form == Form::preview) {
        writePreviewParts(w, s);
    } else {
        w.key("apps");
        w.beginArray();
        for (const auto& a : s.apps)
            writeApp(w, a, form);
        w.endArray();
        writeTail(w, s, form);
    }
    w.endObject();
}
} // namespace

// All or nothing: a rule broken in the last app loses the earlier ones too, and `release` may
// already have run for them. Exceptions other than Invalid, such as one thrown by `release`, pass
// through to the caller.
std::optional<Snapshot> SnapshotJson::read(std::string_view text, const Release& release) {
    try {
        return readPieces(text, release, Form::whole);
    } catch (const Invalid&) {
        return std::nullopt;
    }
}

std::optional<SnapshotJson::Preview> SnapshotJson::readPreview(std::string_view text, unsigned threads) {
    try {
        Preview p;
        p.snapshot = readPieces(text, {}, Form::preview, &p.of, threads);
        return p;
    } catch (const Invalid&) {
        return std::nullopt;
    }
}
