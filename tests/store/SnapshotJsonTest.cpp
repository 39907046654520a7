#include "store/SnapshotJson.h"
#include "core/JsonWriter.h"
#include "core/TextUtil.h"
#include "store/PackedColumn.h"

#include <gtest/gtest.h>
#include <simdjson.h>

namespace {
constexpr std::int64_t kS = 1'000'000;

Snapshot sample() {
    AppData play;
    play.app = {"com.example.notes", "Notes"};
    play.status = AppStatus::live;
    play.releases = {{"production", "completed", "1.4.0", {"42"}}, {"beta", "draft", std::nullopt, {}}};
    play.consoleCheckedAt = DateTime::localFromMicros(1741341600 * kS);
    play.installs = {{QDate(2025, 3, 6), 12, 3, 950}};
    play.countries = {{"TR", 80, 600}};
    play.vitals = {{QDate(2025, 3, 6), 0.004, 0.002, 0.001, 0.0005, 900},
                   {QDate(2025, 3, 7), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    play.issues = {{"apps/com.example.notes/errorIssues/abc123", "CRASH", "java.lang.NullPointerException",
                    "Main.kt", 14, 9, DateTime::fromUtcMicros(1741341600 * kS + 123456)}};
    play.reviews = {{"r1", "Ayşe", 5, "Çok güzel \"uygulama\"\n👍", DateTime::localFromMicros(1741341600 * kS),
                     "tr", "1.4.0", "Pixel 8", "Teşekkürler!", DateTime::localFromMicros(1741345200 * kS)}};

    AppData ios;
    ios.app = {"1234567890", "Notes for iPhone", StorePlatform::ios, "com.example.notes.ios"};
    ios.status = AppStatus::pending;
    ios.iconUrl = "https://example.com/i.png";
    ios.reviews = {{"a1", "", 0, "", DateTime::fromUtcMicros(0), std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt}};

    Snapshot s;
    s.at = DateTime::localFromMicros(1741341600 * kS + 500000);
    s.apps = {play, ios};
    s.admobApps = {{"ca-app-pub-1~1", "Notes", "com.example.notes"}, {"ca-app-pub-1~2", "Old", std::nullopt}};
    s.revenue = {{QDate(2025, 3, 6), "ca-app-pub-1~1", 1.25, 1000, 1200, 1100}};
    s.currency = "EUR";
    s.errors = {{.source = Source::installs, .failure = {.kind = FailureKind::noBucket}},
                {.source = Source::reviews, .app = "Notes", .failure = {FailureKind::google, 503, "down"}}};
    s.iosSales = {{"2025-03-06", {{"1234567890", "US", 4}, {"1234567890", "", 1}}}, {"2025-03-05", {}}};
    return s;
}

const char* kSampleJson =
    R"({"at":"2025-03-07T11:00:00.500","apps":[{"app":{"p":"com.example.notes","t":"Notes"},"st":"live",)"
    R"("rel":[{"t":"production","s":"completed","n":"1.4.0","v":["42"]},{"t":"beta","s":"draft","n":null,"v":[]}],)"
    R"("ico":null,"fea":null,"cc":"2025-03-07T11:00:00.000","inst":[{"d":"2025-03-06","i":12,"u":3,"a":950}],)"
    R"("ctry":[{"c":"TR","i":80,"a":600}],"vit":[{"d":"2025-03-06","c":0.004,"uc":0.002,"a":0.001,"ua":0.0005,)"
    R"("u":900},{"d":"2025-03-07","c":null,"uc":null,"a":null,"ua":null,"u":null}],)"
    R"("iss":[{"id":"apps/com.example.notes/errorIssues/abc123","t":"CRASH","c":"java.lang.NullPointerException",)"
    R"("l":"Main.kt","r":14,"u":9,"s":"2025-03-07T10:00:00.123456Z"}],)"
    R"("rev":[{"id":"r1","a":"Ayşe","s":5,"t":"Çok güzel \"uygulama\"\n👍","tm":"2025-03-07T11:00:00.000",)"
    R"("l":"tr","v":"1.4.0","d":"Pixel 8","r":"Teşekkürler!","rt":"2025-03-07T12:00:00.000"}]},)"
    R"({"app":{"p":"1234567890","t":"Notes for iPhone","pl":"ios","b":"com.example.notes.ios"},"st":"pending",)"
    R"("rel":[],"ico":"https://example.com/i.png","fea":null,"cc":null,"inst":[],"ctry":[],"vit":[],"iss":[],)"
    R"("rev":[{"id":"a1","a":"","s":0,"t":"","tm":"1970-01-01T00:00:00.000Z","l":null,"v":null,"d":null,"r":null,)"
    R"("rt":null}]}],)"
    R"("adm":[{"id":"ca-app-pub-1~1","n":"Notes","p":"com.example.notes"},{"id":"ca-app-pub-1~2","n":"Old","p":null}],)"
    R"("rev":[{"d":"2025-03-06","a":"ca-app-pub-1~1","e":1.25,"i":1000,"r":1200,"m":1100}],"cur":"EUR",)"
    R"("fail":[{"s":"installs","k":"noBucket","d":""},{"s":"reviews","a":"Notes","k":"google","c":503,"d":"down"}],)"
    R"("ios":{"2025-03-06":[{"a":"1234567890","c":"US","u":4},{"a":"1234567890","c":"","u":1}],"2025-03-05":[]}})";

const char* kMinimal = R"({"at":"2025-03-07T10:00:00Z"})";

std::string withApp(const std::string& app) {
    return R"({"at":"2025-03-07T10:00:00Z","apps":[)" + app + "]}";
}
} // namespace

TEST(SnapshotJson, WritesTheExactStoredForm) {
    EXPECT_EQ(SnapshotJson::write(sample()), kSampleJson);
}

TEST(SnapshotJson, ReadsBackWhatItWrote) {
    const auto back = SnapshotJson::read(SnapshotJson::write(sample()));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample());
    EXPECT_EQ(back->apps[1].app.platform, StorePlatform::ios);
    EXPECT_EQ(back->apps[0].app.platform, StorePlatform::android);
    EXPECT_FALSE(back->apps[0].app.bundleId);
}

TEST(SnapshotJson, DefaultsForMissingOptionalKeys) {
    const auto s = SnapshotJson::read(kMinimal);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->currency, "USD");
    EXPECT_TRUE(s->errors.empty());
    EXPECT_TRUE(s->iosSales.empty());
    EXPECT_TRUE(s->apps.isEmpty());

    const auto n = SnapshotJson::read(
        R"({"at":"2025-03-07","cur":null,"err":null,"ios":{"2025-03-06":null},"apps":null,"unknown":[1,{}]})");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->currency, "USD");
    ASSERT_EQ(n->iosSales.size(), 1u);
    EXPECT_TRUE(n->iosSales[0].second.isEmpty());
}

TEST(SnapshotJson, FailuresOfOlderFilesAndLaterVersionsStillRead) {
    // Written before failures were data: label to message, already worded; kept and written back as they are.
    const auto old = SnapshotJson::read(
        R"({"at":"2025-03-07T10:00:00Z","err":{"Yorumlar · Notes":"HTTP 503 — down","AdMob":"x"}})");
    ASSERT_TRUE(old);
    ASSERT_EQ(old->errors.size(), 2u);
    EXPECT_EQ(old->errors[0].source, Source::stored);
    EXPECT_EQ(old->errors[0].label, "Yorumlar · Notes");
    EXPECT_EQ(old->errors[0].failure.detail, "HTTP 503 — down");
    const auto again = SnapshotJson::read(SnapshotJson::write(*old));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->errors, old->errors);

    // A source or kind this version does not know is shown under its name, as it came.
    const auto later = SnapshotJson::read(
        R"({"at":"2025-03-07T10:00:00Z","fail":[{"s":"wearables","a":"Notes","k":"quota","c":429,"d":"later"}]})");
    ASSERT_TRUE(later);
    ASSERT_EQ(later->errors.size(), 1u);
    EXPECT_EQ(later->errors[0].source, Source::stored);
    EXPECT_EQ(later->errors[0].label, "wearables");
    EXPECT_EQ(later->errors[0].failure.kind, FailureKind::other);
    EXPECT_EQ(later->errors[0].failure.detail, "later");
}

TEST(SnapshotJson, AppFieldsFollowTheReadingRules) {
    const auto s = SnapshotJson::read(
        withApp(R"({"app":{"p":"a","t":"A","pl":"android"},"st":"published","cc":"not a time",)"
                R"("rel":[{"t":"production","s":"completed","v":[42,"43",true]}],)"
                R"("rev":[{"id":"1","a":"x","s":4,"t":"ok","tm":"2025-03-07T10:00:00+03:00"}],)"
                R"("vit":[{"d":"2025-03-07","c":1,"uc":0.5}],"extra":{"x":1}})"));
    ASSERT_TRUE(s);
    const AppData& a = s->apps[0];
    EXPECT_EQ(a.status, AppStatus::unknown);
    EXPECT_FALSE(a.consoleCheckedAt);
    EXPECT_EQ(a.releases[0].versionCodes, (std::vector<std::string>{"42", "43", "true"}));
    EXPECT_FALSE(a.releases[0].name);
    EXPECT_EQ(a.reviews[0].time(), DateTime::fromUtcMicros(1741330800 * kS));
    EXPECT_FALSE(a.reviews[0].replyTime());
    EXPECT_EQ(a.vitals[0].crashRate, 1.0);
    EXPECT_FALSE(a.vitals[0].users);
}

TEST(SnapshotJson, StringsWithBracketsAndEscapesEndWhereTheyEnd) {
    const auto s =
        SnapshotJson::read(withApp(R"({"app":{"p":"a\\","t":"x\"]},{[\\\""},"st":"live","rel":[]})"));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->apps.size(), 1u);
    EXPECT_EQ(s->apps[0].app.packageName, "a\\");
    EXPECT_EQ(s->apps[0].app.title, "x\"]},{[\\\"");
    EXPECT_EQ(s->apps[0].status, AppStatus::live);
    for (const char* cut : {R"({"app":{"p":"a\"}})", R"({"app":{"p":"a\\\"}})"})
        EXPECT_FALSE(SnapshotJson::read(withApp(cut))) << cut;
}

TEST(SnapshotJson, AnyBrokenRuleDiscardsTheWholeFile) {
    const std::string review = R"("rev":[{"id":"1","a":"x","s":4,"t":"ok","tm":"2025-03-07T10:00:00Z"}])";
    const std::vector<std::string> bad = {
        "",
        "not json",
        "[1,2]",
        R"({"apps":[]})",
        R"({"at":5})",
        R"({"at":"2025-03-07T10:00:00Z","apps":{}})",
        R"({"at":"2025-03-07T10:00:00Z","apps":[5]})",
        R"({"at":"2025-03-07T10:00:00Z","err":{"a":1}})",
        R"({"at":"2025-03-07T10:00:00Z","fail":[{"s":"reviews","d":"x"}]})",
        R"({"at":"2025-03-07T10:00:00Z","fail":{"s":"reviews","k":"google"}})",
        R"({"at":"2025-03-07T10:00:00Z","cur":5})",
        R"({"at":"2025-03-07T10:00:00Z","rev":[{"d":"2025-03-06","a":"x","e":"1","i":1,"r":1,"m":1}]})",
        R"({"at":"2025-03-07T10:00:00Z","adm":[{"id":"x"}]})",
        R"({"at":"2025-03-07T10:00:00Z","ios":{"d":[{"c":"US"}]}})",
        withApp(R"({"st":"live"})"),
        withApp(R"({"app":{"p":"a"}})"),
        withApp(R"({"app":{"p":"a","t":"A"},"rev":[{"id":"1","a":"x","s":4,"t":"ok"}]})"),
        withApp(R"({"app":{"p":"a","t":"A"},"rev":[{"id":"1","a":"x","s":4.5,"t":"ok","tm":"2025-03-07"}]})"),
        withApp(
            R"({"app":{"p":"a","t":"A"},"rev":[{"id":"1","a":"x","s":4,"t":"ok","tm":"2025-03-07","rt":7}]})"),
        withApp(
            R"({"app":{"p":"a","t":"A"},"rev":[{"id":"1","a":"x","s":4,"t":"ok","tm":"2025-03-07","rt":"soon"}]})"),
        withApp(R"({"app":{"p":"a","t":"A"},"inst":[{"d":"2025-02-30","i":1,"u":1,"a":1}]})"),
        withApp(R"({"app":{"p":"a","t":"A"},"vit":[{"d":"2025-03-01","c":"0.1"}]})"),
        withApp(R"({"app":{"p":"a","t":"A"},"iss":[{"id":"i","t":"CRASH","c":"c","l":"l","r":1}]})"),
        withApp(R"({"app":{"p":"a","t":"A"},"ico":7})"),
        withApp(R"({"app":{"p":"a","t":"A"},"rel":[{"t":"production"}]})"),
        withApp(R"({"app":{"p":"a","t":"A"},)" + review + "}").substr(0, 80),
        std::string(R"({"at":"2025-03-07T10:00:00Z","cur":"\xff"})"),
    };
    for (const auto& text : bad)
        EXPECT_FALSE(SnapshotJson::read(text)) << text;
    EXPECT_TRUE(SnapshotJson::read(withApp(R"({"app":{"p":"a","t":"A"},)" + review + "}")));
}

TEST(SnapshotJson, ShortIdAndReleaseFlags) {
    ErrorIssue i;
    i.id = "apps/com.example.notes/errorIssues/abc123";
    EXPECT_EQ(i.shortId(), "abc123");
    i.id = "plain";
    EXPECT_EQ(i.shortId(), "plain");
    const TrackRelease prod{"production", "inProgress", std::nullopt, {}};
    const TrackRelease beta{"beta", "halted", std::nullopt, {}};
    EXPECT_TRUE(prod.isProduction() && prod.isSubmitted());
    EXPECT_FALSE(beta.isProduction() || beta.isSubmitted());
}

TEST(SnapshotJson, TextsThatAreNotUtf8StillWriteAReadableFile) {
    // An error body cut in the middle of "ş", and one in Latin-1, as servers send them.
    Snapshot s = sample();
    s.errors = {{.source = Source::reviews, .app = "Notes", .failure = {FailureKind::google, 502, "\xC5"}},
                {.source = Source::appStoreApps, .failure = {FailureKind::appStore, 500, "caf\xE9"}}};
    const std::string text = SnapshotJson::write(s);
    const auto back = SnapshotJson::read(text);
    ASSERT_TRUE(back) << text.substr(text.find("\"fail\""));
    ASSERT_EQ(back->errors.size(), 2u);
    EXPECT_EQ(back->errors[0].failure.detail, "\uFFFD");
    EXPECT_EQ(back->errors[1].failure.detail, "caf\uFFFD");
}

TEST(JsonWriter, TextsAreEscapedAndKeptValidUtf8LikeTheReaderChecksThem) {
    // Every kind of character and each way a sequence can be broken, alone and between plain text.
    const std::vector<std::string> pieces = {"plain",
                                             "\"",
                                             "\\",
                                             "\n\r\t\b\f",
                                             std::string("\x01\x1f", 2),
                                             std::string(1, '\0'),
                                             "\x7f",
                                             "ş",
                                             "€",
                                             "🎉",
                                             "\xEF\xBF\xBF",
                                             "\xC0\x80",
                                             "\xC1\xBF",
                                             "\xE0\x80\x80",
                                             "\xE0\x9F\xBF",
                                             "\xED\xA0\x80",
                                             "\xED\xBF\xBF",
                                             "\xF0\x80\x80\x80",
                                             "\xF0\x8F\xBF\xBF",
                                             "\xF4\x90\x80\x80",
                                             "\xF5\x80\x80\x80",
                                             "\xFF",
                                             "\x80",
                                             "\xBF",
                                             "\xC3",
                                             "\xE2\x82",
                                             "\xF0\x9F\x8E",
                                             "\xC3\x28",
                                             "\xE2\x28\xA1",
                                             "\xF0\x28\x8C\x28"};
    simdjson::dom::parser parser;
    for (const std::string& piece : pieces) {
        for (const std::string& text : {piece, "long plain text " + piece + " and more after it"}) {
            std::string out;
            JsonWriter(out).string(text);
            std::string_view back;
            ASSERT_FALSE(parser.parse(out).get_string().get(back)) << out;
            const bool valid = simdjson::validate_utf8(text.data(), text.size());
            EXPECT_EQ(back, valid ? text : validUtf8(text)) << out;
        }
    }
}

TEST(JsonWriter, NumbersInTheirShortestPlainForm) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {{0.0005, "0.0005"},
                          {1.25, "1.25"},
                          {12.0, "12"},
                          {0, "0"},
                          {-0.5, "-0.5"},
                          {1e-7, "1e-7"},
                          {1e-6, "0.000001"},
                          {123456.789, "123456.789"},
                          {1e21, "1e+21"},
                          {1e20, "100000000000000000000"},
                          {0.1 + 0.2, "0.30000000000000004"}};
    for (const auto& c : cases) {
        std::string out;
        JsonWriter(out).number(c.v);
        EXPECT_EQ(out, c.text) << c.text;
    }
}

namespace {
std::string previewText(const Snapshot& s, FileStamp of) {
    std::string text;
    SnapshotJson::writePreview(s, of, [&text](std::string_view piece) { text += piece; });
    return text;
}
} // namespace

TEST(SnapshotJson, PreviewHoldsWhatTheFirstFrameShowsWithTheReviewsAsTheirMarks) {
    Snapshot s = sample();
    std::vector<AppData> apps = s.apps.items();
    // Newest first, as stored; a fraction of a second, stars 0 to 5, answered or not, and a time before 1970.
    apps[0].reviews = {
        {"r3", "A", 4, "t", DateTime::localFromMicros(1741341600 * kS + 999999), {}, {}, {}, "ok"},
        {"r2", "B", 0, "t", DateTime::fromUtcMicros(1741300000 * kS), {}, {}, {}, std::nullopt},
        {"r1", "C", 1, "t", DateTime::fromUtcMicros(-90 * kS - 1), {}, {}, {}, ""},
    };
    // Series as columns: days with a gap, and revenue rows of two apps whose days go back and forth.
    apps[0].installs = {{QDate(2025, 3, 6), 12, 3, 950}, {QDate(2025, 3, 9), 0, 0, 940}};
    s.revenue = {{QDate(2025, 3, 7), "ca-app-pub-1~2", 0.5, 10, 12, 11},
                 {QDate(2025, 3, 6), "ca-app-pub-1~1", 1.25, 1000, 1200, 1100},
                 {QDate(2025, 3, 7), "ca-app-pub-1~1", 0, 0, 0, 0}};
    s.apps = apps;
    const auto preview = SnapshotJson::readPreview(previewText(s, {57'000'000, 1741341600123}));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->of, (FileStamp{57'000'000, 1741341600123}));

    Snapshot expected = s;
    expected.partial = true;
    for (AppData& a : apps) {
        std::vector<ReviewMark> marks;
        for (const Review& r : a.reviews) {
            const std::int64_t second = r.time().us / kS - (r.time().us % kS < 0);
            marks.push_back({DateTime::fromUtcMicros(second * kS), r.stars(), r.reply().has_value()});
        }
        a.reviews = {};
        a.reviewMarks = std::move(marks);
        a.countries = {};
        a.issues = {};
    }
    expected.apps = apps;
    // The App Store's sales by country only feed the next refresh.
    ASSERT_FALSE(s.iosSales.empty());
    expected.iosSales = {};
    EXPECT_EQ(preview->snapshot, expected);
    // Marks are only taken from a preview.
    const auto whole = SnapshotJson::read(previewText(s, {}));
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->partial);
    EXPECT_TRUE(whole->apps[0].reviewMarks.isEmpty());
}

// A preview's AdMob days are written in blocks, each parsed apart; all of them come back, in their order,
// and a damaged block makes the preview none.
TEST(SnapshotJson, APreviewsAdMobDaysComeBackFromTheirBlocks) {
    Snapshot s = sample();
    std::vector<RevenueDay> rows;
    for (int i = 0; i < 9000; ++i)
        rows.push_back({QDate(2025, 1, 1).addDays(i % 90), "ca-app-pub-1~" + std::to_string(i % 7), i * 0.25,
                        i, 2 * i, i + 1});
    s.revenue = rows;
    const std::string text = previewText(s, {1, 2});
    for (const unsigned threads : {1u, 2u, 3u}) {
        const auto preview = SnapshotJson::readPreview(text, threads);
        ASSERT_TRUE(preview) << threads;
        EXPECT_EQ(preview->snapshot.revenue.items(), rows) << threads;
    }
    std::string damaged = text;
    const size_t second = damaged.find(R"(},{"apps":)", damaged.find(R"("revp":)"));
    ASSERT_NE(second, std::string::npos);
    damaged.replace(second, 2, "},7,");
    EXPECT_FALSE(SnapshotJson::readPreview(damaged));
}

// A preview's parts are read side by side from where the preview says they begin, by as many threads as
// asked; a preview that points anywhere else is none, however it was damaged.
TEST(SnapshotJson, APreviewsPartsReadAsOne) {
    Snapshot s = sample();
    std::vector<AppData> apps = s.apps.items();
    for (int i = 0; i < 9; ++i) {
        AppData a = apps[i % apps.size()];
        a.app.packageName += std::to_string(i);
        apps.push_back(a);
    }
    s.apps = apps;
    const std::string text = previewText(s, {1, 2});
    for (const unsigned threads : {1u, 2u, 3u, 5u, 16u}) {
        const auto preview = SnapshotJson::readPreview(text, threads);
        ASSERT_TRUE(preview) << threads;
        ASSERT_EQ(preview->snapshot.apps.size(), apps.size());
        for (size_t i = 0; i < apps.size(); ++i)
            EXPECT_EQ(preview->snapshot.apps[i].app, apps[i].app) << threads << " " << i;
        EXPECT_EQ(preview->snapshot.currency, s.currency);
    }

    // The list of where the parts begin, and each of its numbers.
    const size_t list = text.find(R"("parts":[)") + 9;
    const size_t listEnd = text.find(']', list);
    std::vector<long> splits;
    for (size_t at = list; at < listEnd; at = text.find(',', at) + 1) {
        splits.push_back(std::stol(text.substr(at)));
        if (text.find(',', at) > listEnd) break;
    }
    ASSERT_EQ(splits.size(), SnapshotJson::kPreviewParts - 1);
    const auto withSplits = [&](const std::vector<long>& numbers) {
        std::string joined;
        for (const long n : numbers)
            joined += (joined.empty() ? "" : ",") + std::to_string(n);
        return std::string(text).replace(list, listEnd - list, joined);
    };
    for (size_t i = 0; i < splits.size(); ++i)
        for (const long wrong : {splits[i] - 1, splits[i] + 1, 0L, -5L, 999999999L}) {
            std::vector<long> damaged = splits;
            damaged[i] = wrong;
            EXPECT_FALSE(SnapshotJson::readPreview(withSplits(damaged), SnapshotJson::kPreviewParts))
                << i << " " << wrong;
        }
    // Where the members after the apps begin, read by a thread of their own where there are threads to spare.
    const size_t tailAt = text.find(R"("tail":)") + 7;
    const size_t tailEnd = text.find(',', tailAt);
    const long tail = std::stol(text.substr(tailAt));
    for (const long wrong : {tail - 1, tail + 1, splits[2], 0L, 999999999L}) {
        std::string damaged = text;
        damaged.replace(tailAt, tailEnd - tailAt, std::to_string(wrong));
        EXPECT_FALSE(SnapshotJson::readPreview(damaged, 3)) << "tail " << wrong;
    }
    // A split at a comma inside an app, and a tail at a bracket inside the last, are found with any number
    // of threads: a preview reads the same on every machine.
    const size_t opening = text.find(R"("apps":[)") + 7;
    std::vector<long> inside = splits;
    inside[0] = static_cast<long>(text.find(',', opening + splits[0] + 1) - opening);
    std::string early = text;
    early.replace(tailAt, tailEnd - tailAt, std::to_string(text.rfind(']', opening + tail - 1) - opening));
    for (const unsigned threads : {1u, 2u, 4u}) {
        EXPECT_FALSE(SnapshotJson::readPreview(withSplits(inside), threads)) << threads;
        EXPECT_FALSE(SnapshotJson::readPreview(early, threads)) << threads;
    }
    EXPECT_FALSE(SnapshotJson::readPreview(withSplits({splits[1], splits[0], splits[2]}), 4))
        << "out of order";
    EXPECT_FALSE(SnapshotJson::readPreview(withSplits({splits[0], splits[0], splits[2]}), 4)) << "twice";

    // What follows the apps is read with the last part, and held to the same rules.
    for (const std::string& after : {std::string(R"("cur":7)"), std::string(R"("cur":"EUR"} )")}) {
        std::string damaged = text;
        const size_t cur = damaged.find(R"("cur":)");
        ASSERT_NE(cur, std::string::npos);
        damaged.replace(cur, damaged.find(',', cur) - cur, after);
        for (const unsigned threads : {1u, 4u})
            EXPECT_FALSE(SnapshotJson::readPreview(damaged, threads)) << after << " " << threads;
    }
}

// A column's text, packed as a preview packs it.
std::string packed(std::initializer_list<std::int64_t> values) {
    std::string text;
    for (const std::int64_t v : values)
        PackedColumn::appendInteger(text, v);
    return '"' + text + '"';
}

TEST(SnapshotJson, ADamagedPreviewIsNone) {
    const std::string of = R"({"of":{"size":1,"mtime":2},)";
    const std::string app = R"("at":"2025-03-07T10:00:00Z","apps":[{"app":{"p":"a","t":"A"},"rm":)";
    const std::string none = R"({"t":"","s":""})";
    const std::string day = packed({2460000});
    std::string one = "\"";
    PackedColumn::appendNumber(one, 1.0);
    one += '"';
    for (const std::string& text : {
             of + app + R"({"t":)" + packed({1, 2}) + R"(,"s":"5"}}]})", // fewer letters than times
             of + app + R"({"t":)" + packed({1}) + R"(,"s":"55"}}]})",   // more letters than times
             of + app + R"({"t":)" + packed({1}) + R"(,"s":"9"}}]})",    // no such letter
             of + app + R"({"s":""}}]})",                                // no times
             of + app + R"({"t":[1],"s":"5"}}]})",                       // times as numbers, not packed
             of + app + R"({"t":"C*","s":"5"}}]})",                      // not of the alphabet
             "{" + std::string(app) + none + "}]}",                      // no stamp
             R"({"of":{"size":1},)" + app + none + "}]}",
             // columns shorter or longer than the days, a day far outside the calendar, a real that is not
             // one, an AdMob app not named
             of + app + none + R"(,"inst":{"d":)" + packed({2460000, 1}) + R"(,"i":)" + packed({1}) +
                 R"(,"u":)" + packed({1, 2}) + R"(,"a":)" + packed({1, 2}) + "}}]}",
             of + app + none + R"(,"inst":{"d":)" + day + R"(,"i":)" + packed({1, 2}) + R"(,"u":)" +
                 packed({1}) + R"(,"a":)" + packed({1}) + "}}]}",
             of + app + none + R"(,"inst":{"d":)" + packed({99999999999}) + R"(,"i":)" + packed({1}) +
                 R"(,"u":)" + packed({1}) + R"(,"a":)" + packed({1}) + "}}]}",
             of + app + none + R"(,"vit":{"d":)" + day + R"(,"c":".","uc":".","a":".","ua":".","u":"A-"}}]})",
             of + app + none + R"(,"vit":{"d":)" + day + R"(,"c":".","uc":".","a":"."}}]})",
             of + app + none + R"(}],"revp":[{"apps":["x"],"d":)" + day + R"(,"x":)" + packed({0}) +
                 R"(,"e":"AAAAAAAAw_H","i":"C","r":"C","m":"C"}]})",
             of + app + none + R"(}],"revp":[{"apps":["x"],"d":)" + day + R"(,"x":)" + packed({1}) +
                 R"(,"e":)" + one + R"(,"i":"C","r":"C","m":"C"}]})",
         })
        EXPECT_FALSE(SnapshotJson::readPreview(text)) << text;
    EXPECT_TRUE(SnapshotJson::readPreview(
        of + app + R"({"t":)" + packed({-1741341600, 5}) + R"(,"s":"5a"},"vit":{"d":)" + day +
        R"(,"c":".","uc":".","a":".","ua":".","u":"A"}}],"revp":[{"apps":["x"],"d":)" + day + R"(,"x":)" +
        packed({0}) + R"(,"e":)" + one + R"(,"i":"C","r":"C","m":"C"}]})"));
}
