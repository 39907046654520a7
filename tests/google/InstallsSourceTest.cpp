/*
 * Checks the way from monthly report files in a bucket to install days and country totals. The
 * parser tests hand bytes straight to the functions, while the source tests serve such bytes over
 * a fake HTTP client that answers unregistered paths with a chosen error. That error matters: a
 * missing object counts as an empty report, and other failures end the fetch. The last tests ask
 * several sources in turn and count the calls, so they check both which result is chosen and where
 * the search stops.
 */
#include "google/InstallsSource.h"
#include "google/InstallReports.h"
#include "net/PathSegment.h"
#include "store/Settings.h"
#include "support/FakeHttp.h"
#include "support/ScopedLang.h"
#include "support/TestSupport.h"

#include <QString>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/resource.h>

using namespace std::string_literals;

namespace {
// Cloud Storage over `http`: an object put here is served; any other answers `status` with `message`.
void putObject(FakeHttp& http, const std::string& bucket, const std::string& object,
               const std::string& bytes) {
    // Both names are encoded as single path segments, so the slashes of the object name become
    // %2F. The route has to match the encoded path that the source requests.
    http.on("GET /storage/v1/b/" + pathSegment(bucket) + "/o/" + pathSegment(object), response(200, bytes));
}
// The default message belongs to the default use: a 404 is taken as a missing report when it
// speaks of a missing object, so a test that passes another message gets a failure instead.
void failOtherObjects(
    FakeHttp& http, int status,
    const std::string& message = "No such object: pubsite_prod_rev_1/stats/installs/x.csv") {
    // The body is built once and captured by value, so the handler does not depend on the caller's
    // strings. The message goes into the JSON unescaped and must not contain quotes.
    http.handler = [status, body = R"({"error":{"message":")" + message + R"("}})"](const HttpRequest&) {
        return response(status, body);
    };
}

// A fetcher with a fixed outcome that counts its calls.
class FixedFetcher : public InstallsFetcher {
public:
    // `calls` is not owned and must outlive the fetcher.
    explicit FixedFetcher(std::function<InstallsResult()> outcome, int* calls)
        : outcome_(std::move(outcome)), calls_(calls) {}
    QCoro::Task<InstallsResult> fetch(std::string, QDate, QDate) override {
        // Counted before the outcome runs, so a fetch that throws is counted too.
        ++*calls_;
        // An exception thrown here is kept by the coroutine's task and rethrown to whoever awaits
        // it.
        InstallsResult r = outcome_();
        co_return r;
    }

private:
    // A function and not a stored result, so that an outcome can also be a throw.
    std::function<InstallsResult()> outcome_;
    int* calls_;
};

// Writes UTF-16 code units with the low byte first, after the mark FF FE if `bom` is set. "a"
// becomes 61 00 and "Ü" becomes DC 00.
std::string utf16le(const std::string& utf8, bool bom) {
    // QString already stores UTF-16, so a character beyond the basic plane arrives in the loop as
    // two surrogate units and needs no special case.
    const QString text = QString::fromStdString(utf8);
    std::string out = bom ? "\xFF\xFE"s : ""s;
    for (QChar c : text) {
        out += static_cast<char>(c.unicode() & 0xFF);
        out += static_cast<char>(c.unicode() >> 8);
    }
    return out;
}

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// The twelve columns of an overview report, without a final line break, so each test adds its own
// line ending. It has three kinds of install count; where Daily User Installs is present, that one
// is used.
const std::string kOverviewHeader = "Date,Package Name,Daily Device Installs,Daily Device Uninstalls,Daily "
                                    "Device Upgrades,Total User Installs,"
                                    "Daily User Installs,Daily User Uninstalls,Active Device "
                                    "Installs,Install events,Update events,Uninstall events";
} // namespace

TEST(InstallsSource, NormalizeBucketFindsTheBareName) {
    const std::pair<const char*, const char*> cases[] = {
        {"  gs://pubsite_prod_rev_0123456789/stats/installs \n", "pubsite_prod_rev_0123456789"},
        {"https://console.cloud.google.com/storage/browser/pubsite_prod_rev_42;tab=objects",
         "pubsite_prod_rev_42"},
        {"gs://my-reports/2024", "my-reports"},
        {"my-reports", "my-reports"},
        {" my-reports/stats ", "my-reports"},
        {"x/gs://y", "x"},
        {"", ""},
    };
    for (const auto& [input, bucket] : cases)
        EXPECT_EQ(normalizeBucket(input), bucket) << input;
}

TEST(InstallsSource, MonthsCoverBothEnds) {
    struct Case {
        QDate from, to;
        std::vector<std::string> keys;
    };
    // The ends are compared by month and not by day. 31 March to 1 March still gives 202503, while
    // 1 April to 31 March gives nothing. The first case also crosses a year, from 202412 to
    // 202501.
    const Case cases[] = {
        {d(2024, 11, 10), d(2025, 2, 8), {"202411", "202412", "202501", "202502"}},
        {d(2025, 3, 1), d(2025, 3, 31), {"202503"}},
        {d(2025, 3, 31), d(2025, 3, 1), {"202503"}},
        {d(2025, 4, 1), d(2025, 3, 31), {}},
        {d(2023, 12, 31), d(2024, 1, 1), {"202312", "202401"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallsSource::months(c.from, c.to), c.keys) << dayKey(c.from) << " " << dayKey(c.to);
}

TEST(InstallReports, DecodeReportByByteOrderMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // A trailing half unit of UTF-16 is dropped, and bytes that are not valid UTF-8 become U+FFFD
    // while their neighbours stay: in "a\xC3(b" the bracket survives. A lone FF is half a mark and
    // is read as bad UTF-8. The surrogate case needs the `s` suffix, since a plain literal would
    // end at its zero byte. The UTF-8 mark is a separate literal because the D and a of "Date" are
    // hex digits and would join the escape before them.
    const Case cases[] = {
        {"UTF-16LE with mark", utf16le("Date,Ülke\r\n", true), "Date,Ülke\r\n"},
        {"UTF-16LE odd trailing byte", utf16le("ab", true) + "c", "ab"},
        {"UTF-16LE surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"UTF-16LE without mark", utf16le("Date,TR", false), "Date,TR"},
        {"mark alone", "\xFF\xFE"s, ""},
        {"UTF-8 with mark",
         "\xEF\xBB\xBF"
         "Date,Ü",
         "Date,Ü"},
        {"UTF-8 without mark", "Date,Ü", "Date,Ü"},
        {"malformed UTF-8", "a\xC3(b", "a\xEF\xBF\xBD(b"},
        {"lone 0xFF", "\xFF"s, "\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeReport(c.bytes), c.text) << c.name;
}

TEST(InstallReports, ParseCsvQuotesAndLineBreaks) {
    using Rows = std::vector<CsvRow>;
    struct Case {
        const char* name;
        std::string text;
        Rows rows;
    };
    // A quote switches quoting on or off even inside a cell, so ab"c,d"e is the one cell abc,de. A
    // row of empty cells is dropped, as with ",,", unless one of them was quoted. Line breaks
    // inside quotes are kept as they are, and a quote left open takes the rest of the text. Rows
    // are not padded to equal length.
    const Case cases[] = {
        {"plain with CRLF", "a,b\r\n1,2\r\n", Rows{{"a", "b"}, {"1", "2"}}},
        {"lone CR and LF", "a\rb\nc", Rows{{"a"}, {"b"}, {"c"}}},
        {"quoted comma and quote", R"("1,234","say ""hi""",x)", Rows{{"1,234", R"(say "hi")", "x"}}},
        {"quote mid-cell", R"(ab"c,d"e)", Rows{{"abc,de"}}},
        {"line break in quotes", "\"a\r\nb\",c\n", Rows{{"a\r\nb", "c"}}},
        {"empty lines and empty-cell rows dropped", "a\n\n,,\r\n\r\nb", Rows{{"a"}, {"b"}}},
        {"cells kept untrimmed, rows ragged", " a ,b\nc", Rows{{" a ", "b"}, {"c"}}},
        {"empty quoted cell keeps the row", "\"\",x\n\"\"\n", Rows{{"", "x"}}},
        {"unterminated quote", "a,\"b,c\nd", Rows{{"a", "b,c\nd"}}},
        {"empty", "", Rows{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCsv(c.text), c.rows) << c.name;
}

TEST(InstallReports, OverviewEncodingsParseAlike) {
    // The three install counts differ on purpose: the first row has 10 device installs, 9 user
    // installs and 11 install events, so a wrong column shows in the result.
    const std::string report = kOverviewHeader + "\n2025-03-01,com.a,10,2,0,500,9,1,400,11,3,4\n"
                                                 "2025-03-02,com.a,12,3,0,510,8,2,410,13,3,5\n";
    // The seventh to ninth columns of each row: user installs, user uninstalls and active devices.
    const std::vector<InstallDay> expected = {{d(2025, 3, 1), 9, 1, 400}, {d(2025, 3, 2), 8, 2, 410}};
    std::string crlf;
    // Turns each line feed into CR LF, so that the UTF-16 variant also tests the other line
    // ending.
    for (char c : report)
        crlf += c == '\n' ? "\r\n"s : std::string(1, c);
    // The extra byte makes the length odd and must not add a row or a character.
    const std::pair<const char*, std::string> encodings[] = {
        {"UTF-8", report},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + report},
        {"UTF-16LE with mark, CRLF, odd byte", utf16le(crlf, true) + "\x01"},
        {"UTF-16LE without mark", utf16le(report, false)},
    };
    for (const auto& [name, bytes] : encodings)
        EXPECT_EQ(parseOverviewCsv(bytes), expected) << name;
}

TEST(InstallReports, OverviewReadsWhatItCanAndSkipsUndatedRows) {
    struct Case {
        const char* name;
        std::string csv;
        std::vector<InstallDay> days;
    };
    // The header is the first row that is not blank, and columns are found by name in whatever
    // place they stand. A number may have blanks and one sign around its digits: " +5 " is 5 and
    // "-3" is -3, while "1,234", "12.0", "+-1" and a value too large to hold read as 0. A bad
    // number keeps its row, but a bad date drops it: 30 February is skipped, and a date followed
    // by a time is accepted.
    const Case cases[] = {
        {"install events preferred over device installs, wherever they stand",
         "Install events,Daily Device Installs,Date\n7,99,2025-01-05\n",
         {{d(2025, 1, 5), 7, 0, 0}}},
        {"header names trimmed and in any case, the first of two alike taken",
         "\n,,\n date ,DAILY DEVICE INSTALLS,install events,Install Events\n2025-01-05,99,7,8\n",
         {{d(2025, 1, 5), 7, 0, 0}}},
        {"grouped, decimal and signed numbers",
         "Date,Daily User Installs,Daily User Uninstalls,Active Device Installs\n"
         "2025-01-05,\"1,234\",12.0, +5 \n\n2025-01-06,-3,+-1,99999999999999999999\n",
         {{d(2025, 1, 5), 0, 0, 5}, {d(2025, 1, 6), -3, 0, 0}}},
        {"unreadable and missing dates skipped",
         "Date,Daily User Installs\nyesterday,1\n2025-02-30,2\n,3\n 2025-01-07 ,4\n2025-01-08T10:00:00,5\n",
         {{d(2025, 1, 7), 4, 0, 0}, {d(2025, 1, 8), 5, 0, 0}}},
        {"short rows read as 0",
         "Date,Package Name,Daily User Installs\n2025-01-09,com.a\n",
         {{d(2025, 1, 9), 0, 0, 0}}},
        {"no date column", "Day,Daily User Installs\n2025-01-09,1\n", {}},
        {"only a header", "Date,Daily User Installs\n", {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseOverviewCsv(c.csv), c.days) << c.name;
}

TEST(InstallReports, CountriesSumInstallsAndTakeTheLatestActiveDevices) {
    // The rows are out of date order on purpose: TR has a row for 2 March after one for 3 March,
    // so taking the last row in the file would not be enough in general.
    const std::string csv = "Date,Package Name,Country,Daily User Installs,Active Device Installs\n"
                            "2025-03-01,com.a,TR,5,100\n"
                            "2025-03-02,com.a,US,7,300\n"
                            "2025-03-03,com.a,TR,2,110\n"
                            "2025-03-02,com.a,TR,1,105\n"
                            "2025-03-03,com.a,TR,0,111\n" // same latest day: the later row wins
                            "2025-02-28,com.a,DE,50,1\n"  // before the period
                            "2025-04-01,com.a,DE,50,1\n"  // after the period
                            "2025-03-04,com.a, ,9,9\n"    // no country
                            "2025-03-04,com.a\n"          // row too short for a country
                            "bad,com.a,FR,9,9\n";
    // TR sums 5 + 2 + 1 + 0 = 8. Its active devices go 100, then 110 on 3 March; the 105 of 2
    // March is older and ignored, and the second row of 3 March sets 111.
    const std::vector<CountryInstalls> expected = {{"TR", 8, 111}, {"US", 7, 300}};
    EXPECT_EQ(parseCountryCsv(csv, d(2025, 3, 1), d(2025, 3, 31)), expected);
    // Without a Country column there is nothing to group by, so the result is empty and not an
    // error.
    EXPECT_EQ(parseCountryCsv("Date,Daily User Installs\n2025-03-01,5\n", d(2025, 3, 1), d(2025, 3, 31)),
              std::vector<CountryInstalls>{});
}

namespace {
// The address space this process uses now, in bytes.
std::uint64_t addressSpace() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    // The first number in statm is the total size of the process, counted in pages.
    statm >> pages;
    return pages * 4096;
}
} // namespace

TEST(InstallReports, CellsASkippedColumnHoldsCostNoMemory) {
    // 64 MiB of commas as the header, in a data row and in a quoted cell beyond the columns read: the
    // readers must not hold a cell for each.
    const std::string commas(64 << 20, ',');
    // In the first report the commas form a row of empty cells, which is dropped, so the real
    // header is the next line. In the second they are cells after the last named column, and in
    // the third they are one large quoted cell.
    const std::string reports[] = {
        commas + "\nDate,Daily User Installs\n2025-01-05,3\n",
        "Date,Daily User Installs,Country\n2025-01-05,3,TR" + commas + "\n",
        "Date,Daily User Installs,Country\n2025-01-05,3,TR,\"" + commas + "\"\n",
    };
    // The results are discarded, since what counts is that both readers finish within the limit.
    const auto readAll = [&reports] {
        for (const std::string& report : reports) {
            (void)parseOverviewCsv(report);
            (void)parseCountryCsv(report, d(2025, 1, 1), d(2025, 12, 31));
        }
    };
    // In a child process whose address space may grow by 640 MiB at most: a few copies of a report.
    const auto capped = [&readAll] {
        // Measured in the child, after the reports were built, so their own memory is not charged
        // against the 640 MiB.
        const rlim_t limit = addressSpace() + (640ull << 20);
        const rlimit cap{limit, limit};
        // From here on an allocation past the limit fails, and the child then does not reach its
        // exit with code 0.
        setrlimit(RLIMIT_AS, &cap);
        readAll();
        std::_Exit(0); // no exit handlers: under LeakSanitizer they would report the forked threads' memory
    };
    // The statement runs in a child process, which keeps the lowered limit away from the other
    // tests.
    EXPECT_EXIT(capped(), ::testing::ExitedWithCode(0), "");
}

TEST(InstallsSource, FetchJoinsMonthsAndTreatsMissingReportsAsEmpty) {
    FakeHttp http;
    // Reports that are not put below are answered as missing objects.
    failOtherObjects(http, 404);
    GoogleApiClient storage(http, "https://storage.example");
    const std::string bucket = "pubsite_prod_rev_1";
    const std::string base = "stats/installs/installs_com.a_";
    // December is UTF-16 with the full header and January is plain UTF-8 with two columns, so each
    // file must be decoded and its columns found on their own. The row of 30 December lies before
    // the period.
    putObject(http, bucket, base + "202412_overview.csv",
              utf16le(kOverviewHeader + "\r\n2024-12-30,com.a,0,0,0,0,1,0,10,,,\r\n"
                                        "2024-12-31,com.a,0,0,0,0,2,0,11,,,\r\n",
                      true));
    // The days are out of order and 5 January lies after the period. The result must be sorted and
    // cut.
    putObject(http, bucket, base + "202501_overview.csv",
              "Date,Daily User Installs\n2025-01-02,4\n2025-01-01,3\n2025-01-05,9\n");
    putObject(http, bucket, base + "202412_country.csv",
              "Date,Country,Daily User Installs,Active Device Installs\n"
              "2024-12-31,DE,2,50\n2024-12-31,TR,1,7\n2024-12-30,US,100,1\n");
    // DE appears in both months, so its totals must be joined across files.
    putObject(http, bucket, base + "202501_country.csv",
              "Date,Country,Daily User Installs,Active Device Installs\n2025-01-01,DE,3,60\n");

    InstallsSource source(storage, bucket);
    const InstallsResult r = await(source.fetch("com.a", d(2024, 12, 31), d(2025, 1, 4)));
    const std::vector<InstallDay> days = {
        {d(2024, 12, 31), 2, 0, 11}, {d(2025, 1, 1), 3, 0, 0}, {d(2025, 1, 2), 4, 0, 0}};
    EXPECT_EQ(r.days, days);
    // DE sums 2 + 3 = 5 and takes the 60 active devices of the later month. US had just a row of
    // 30 December and is gone.
    const std::vector<CountryInstalls> countries = {{"DE", 5, 60}, {"TR", 1, 7}};
    EXPECT_EQ(r.countries, countries);

    // An overview and a country report for each of the two months.
    ASSERT_EQ(http.requests.size(), 4u);
    const QUrl first = http.requests[0].url;
    EXPECT_EQ(first.host(), "storage.example");
    // The encoded form is compared because decoding would hide the difference between a slash in
    // the object name and a path separator.
    EXPECT_EQ(first.path(QUrl::FullyEncoded),
              "/storage/v1/b/pubsite_prod_rev_1/o/stats%2Finstalls%2Finstalls_com.a_202412_overview.csv");
    // Cloud Storage answers with an object's metadata unless alt=media asks for its content.
    EXPECT_EQ(QUrlQuery(first).queryItemValue("alt"), "media");
    EXPECT_TRUE(http.requests[3].url.path(QUrl::FullyEncoded).endsWith("202501_country.csv"));

    // No report in any month of the period is an empty result, not a failure.
    const InstallsResult none = await(source.fetch("com.other", d(2024, 12, 31), d(2025, 1, 4)));
    EXPECT_TRUE(none.isEmpty());
}

TEST(InstallsSource, StorageFailuresOtherThanMissingPropagate) {
    // The second case has the same status as a missing report, so the status alone cannot decide:
    // a missing bucket must be reported and not read as no installs.
    const std::pair<int, const char*> cases[] = {
        {403, "sandbox-user@example.com does not have storage.objects.get access"},
        {404, "The specified bucket does not exist."},
    };
    for (const auto& [status, message] : cases) {
        FakeHttp http;
        failOtherObjects(http, status, message);
        GoogleApiClient storage(http, "https://storage.example");
        InstallsSource source(storage, "pubsite_prod_rev_1");
        try {
            await(source.fetch("com.a", d(2025, 1, 1), d(2025, 1, 31)));
            ADD_FAILURE() << message << ": no error";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), status);
            // The detail is the message taken from the JSON error body.
            EXPECT_EQ(e.detail(), message);
        }
        // The first failure ends the fetch, so the country report of the month is not requested.
        EXPECT_EQ(http.requests.size(), 1u) << message;
    }
}

TEST(MultiInstallsSource, FirstUsefulResultWinsAndFailuresHideBehindResults) {
    const auto data = [] { return InstallsResult{{{QDate(2025, 1, 1), 1, 0, 0}}, {}}; };
    const auto countriesOnly = [] { return InstallsResult{{}, {{"TR", 1, 1}}}; };
    const auto empty = [] { return InstallsResult{}; };
    // The return type has to be written out: a lambda that just throws would be deduced as void
    // and would not fit Outcome.
    const auto denied = []() -> InstallsResult { throw ApiError(403, "denied"); };
    // A status other than 403 shows which of two failures was passed on.
    const auto unknown = []() -> InstallsResult { throw ApiError(404, "no bucket"); };
    using Outcome = std::function<InstallsResult()>;
    struct Case {
        const char* name;
        std::vector<Outcome> sources;
        std::optional<InstallsResult> result; // none: fails with `failure`
        int failure;
        std::vector<int> calls;
    };
    // The search stops at the first result that has days or countries. If there is none, an empty
    // result from one source outweighs a failure of another, whichever came first. A failure
    // surfaces just when the sources all fail, and then it is the last one: 403 followed by 404
    // gives 404.
    const Case cases[] = {
        {"403 then data", {denied, data}, data(), 0, {1, 1}},
        {"data stops the search", {data, denied}, data(), 0, {1, 0}},
        {"countries alone are data", {countriesOnly, data}, countriesOnly(), 0, {1, 0}},
        {"empty then failure", {empty, denied}, empty(), 0, {1, 1}},
        {"failure then empty", {denied, empty}, empty(), 0, {1, 1}},
        {"all fail: the last failure", {denied, unknown}, std::nullopt, 404, {1, 1}},
    };
    for (const auto& c : cases) {
        // Sized before the loop, because the fetchers keep pointers to its elements and growth
        // would leave them dangling.
        std::vector<int> calls(c.sources.size(), 0);
        std::vector<std::unique_ptr<InstallsFetcher>> fetchers;
        for (size_t i = 0; i < c.sources.size(); ++i)
            fetchers.push_back(std::make_unique<FixedFetcher>(c.sources[i], &calls[i]));
        MultiInstallsSource multi(std::move(fetchers));
        try {
            const InstallsResult r = await(multi.fetch("com.a", QDate(2025, 1, 1), QDate(2025, 1, 31)));
            // Must be an ASSERT: the next lines read through the optional, which is empty where a
            // failure is expected.
            ASSERT_TRUE(c.result) << c.name;
            EXPECT_EQ(r.days, c.result->days) << c.name;
            EXPECT_EQ(r.countries, c.result->countries) << c.name;
        } catch (const ApiError& e) {
            EXPECT_FALSE(c.result) << c.name;
            EXPECT_EQ(e.status(), c.failure) << c.name;
        }
        // A 0 proves that a source after a useful result was not asked.
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST(MultiInstallsSource, NoSourcesIsAStateError) {
    for (const auto& [lang, text] :
         {std::pair{AppLang::tr, "Rapor kovası yok"}, std::pair{AppLang::en, "No reports bucket"}}) {
        const ScopedLang language(lang);
        // The element type is spelled out because the class can also be built from a vector of
        // InstallsSource.
        MultiInstallsSource multi(std::vector<std::unique_ptr<InstallsFetcher>>{});
        try {
            await(multi.fetch("com.a", QDate(2025, 1, 1), QDate(2025, 1, 31)));
            ADD_FAILURE() << "no error";
        } catch (const StateError& e) {
            EXPECT_EQ(e.text(), text);
        }
    }
}

TEST(MultiInstallsSource, BucketsAskedInTurnOverStorage) {
    FakeHttp http;
    // Nothing is put in the first bucket, so it answers 403 and the search has to move on to the
    // second.
    failOtherObjects(http, 403);
    GoogleApiClient storage(http, "https://storage.example");
    putObject(http, "pubsite_prod_rev_2", "stats/installs/installs_com.a_202501_overview.csv",
              "Date,Daily User Installs\n2025-01-02,4\n");
    // A header without rows gives no countries. The file must still exist, because a missing one
    // would be answered with 403 here and make the second bucket fail as well.
    putObject(http, "pubsite_prod_rev_2", "stats/installs/installs_com.a_202501_country.csv",
              "Date,Country\n");
    std::vector<InstallsSource> buckets;
    buckets.emplace_back(storage, "pubsite_prod_rev_1");
    buckets.emplace_back(storage, "pubsite_prod_rev_2");
    MultiInstallsSource multi(std::move(buckets));
    const InstallsResult r = await(multi.fetch("com.a", QDate(2025, 1, 1), QDate(2025, 1, 31)));
    EXPECT_EQ(r.days, (std::vector<InstallDay>{{QDate(2025, 1, 2), 4, 0, 0}}));
    EXPECT_TRUE(r.countries.empty());
}
